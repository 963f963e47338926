#pragma once
// Drawing the engine's last finger image into a picture control.

#include "platform/base/devices/fingerprint/FingerprintEngine.h"

#include <QImage>

class QLabel;

// The last image as a grey picture (null when there is none).
QImage fingerprintImage(const FingerprintEngine &engine);
// Draws the last image into the picture at its full size (PrintImageAt
// with the picture's width and height); clears it when there is none.
void PrintImageAt(const FingerprintEngine &engine, QLabel *picture);
