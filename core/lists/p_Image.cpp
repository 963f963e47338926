/*
 * Shows one picture in a fixed-size dialog: render() draws the kept picture at construction and on
 * each resize, and the label turns a double click into the signal that closes the dialog.
 */
#include "core/lists/p_Image.h"
#include "core/lists/UiBuilder.h"

#include <QVBoxLayout>

void TImageLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

TF_Image::TF_Image(const QPixmap &picture, QWidget *parent) : QDialog(parent), m_state{picture}
{
    setObjectName(QStringLiteral("F_Image"));
    setWindowTitle(QStringLiteral("浏览图片"));
    Image1 = new TImageLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setToolTip(QStringLiteral("双击关闭窗口"));
    // A label's size hints follow its pixmap; this minimum and the Ignored policy keep a large
    // picture from dictating the layout.
    Image1->setMinimumSize(1, 1);
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connect(Image1, &TImageLabel::doubleClicked, this, &TF_Image::Image1DblClick);
    QVBoxLayout *lay = ui::column({Image1});
    lay->setContentsMargins(0, 0, 0, 0);
    setLayout(lay);
    setFixedSize(480, 480);
    render();
}

void TF_Image::Image1DblClick()
{
    close();
}

void TF_Image::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    render();
}

void TF_Image::render()
{
    if (m_state.picture.isNull()) {
        Image1->clear();
        return;
    }
    // Scales from the kept original, so repeated resizes lose no detail: 960x480 in a 480x480
    // label becomes 480x240.
    Image1->setPixmap(m_state.picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
