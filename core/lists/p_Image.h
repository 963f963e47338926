#pragma once
// The picture viewer "浏览图片": the picture fills the window, centred and
// scaled to fit; a double click or Esc closes it.

#include <QDialog>
#include <QLabel>
#include <QPixmap>

class TImageLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

class TF_Image : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Image(QWidget *parent = nullptr);

    void setPicture(const QPixmap &picture);
    QPixmap picture() const { return m_picture; }

    TImageLabel *Image1;

public Q_SLOTS:
    void Image1DblClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rescale();
    QPixmap m_picture;
};
