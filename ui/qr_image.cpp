/*
 * Encodes text with libqrencode and paints the resulting square of modules into an image.
 */
#include "ui/qr_image.h"

#include <qrencode.h>

#include <QPainter>

#include <memory>

QImage qr_image(const QString& text, int module_pixels) {
  const QByteArray bytes = text.toUtf8();
  // Version 0 lets the library pick the smallest symbol that fits, and the last argument keeps
  // upper and lower case apart. The deleter frees the code on every return.
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
  if (!code) return {};
  constexpr int kQuietZone = 4;
  // The quiet zone counts on both sides: 21 modules become 29, which at 6 pixels each makes an
  // image 174 pixels wide.
  const int modules = code->width + 2 * kQuietZone;
  QImage image(modules * module_pixels, modules * module_pixels, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      // The lowest bit of each byte says whether the module is dark.
      if (code->data[y * code->width + x] & 1) {
        painter.fillRect((x + kQuietZone) * module_pixels, (y + kQuietZone) * module_pixels, module_pixels,
                         module_pixels, Qt::black);
      }
    }
  }
  return image;
}
