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
    struct State {
        QPixmap picture; // what the window shows, scaled to fit
    };
    explicit TF_Image(const QPixmap &picture, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    QPixmap picture() const { return m_state.picture; }

public Q_SLOTS:
    void Image1DblClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The picture scaled to the window.
    void render();
    State m_state;
    TImageLabel *Image1;
};
