/*
 * Answers the obs-websocket password challenge with two chained SHA-256 rounds.
 */
#include "obs/obs_auth.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace {

QByteArray sha256_base64(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toBase64();
}

}  // namespace

std::string obs_authentication(const std::string& password, const std::string& salt, const std::string& challenge) {
  const QByteArray secret = sha256_base64(QByteArray::fromStdString(password + salt));
  // The second round hashes the first digest's 44 base64 characters, not its 32 raw bytes.
  return sha256_base64(secret + QByteArray::fromStdString(challenge)).toStdString();
}
