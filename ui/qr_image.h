#pragma once

#include <QImage>
#include <QString>

// `text` as a QR code (error correction M, 8-bit mode), black modules on white
// with the quiet zone of 4 modules, `module_pixels` pixels per module. A null
// image when the text does not fit in a QR code.
QImage qr_image(const QString& text, int module_pixels = 6);
