#pragma once
// The picture viewer "浏览图片": the picture fills the window, centred and
// scaled to fit; a double click or Esc closes it.
//
//   TF_Image dlg(picture, this);
//   lists::execDialog(&dlg);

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
    explicit TF_Image(const QPixmap &picture, QWidget *parent = nullptr);

    QPixmap picture() const { return m_picture; }

public Q_SLOTS:
    void Image1DblClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The picture scaled to the window.
    void render();
    const QPixmap m_picture;
    TImageLabel *Image1;
};
