/*
 * Reads and writes whole files and narrows who may read them. read_whole_file throws a
 * FileReadError with a reason, while read_regular_file reports a failure as nothing.
 * write_file_atomically fills a temporary file through QSaveFile and puts it in place only after
 * the bytes are synced, so a failure before that leaves the old file as it was.
 */
#include "base/file_io.h"

#include "base/file_errors.h"
#include "base/platform_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

QString native(const std::string& path) { return QString::fromStdString(path); }

}  // namespace

std::string read_whole_file(const std::string& path) {
  const QFileInfo info(native(path));
  if (!info.exists()) throw FileReadError(path, "the file does not exist");
  if (info.isDir()) throw FileReadError(path, "it is a folder, not a file");
  QFile file(native(path));
  if (!file.open(QIODevice::ReadOnly)) throw FileReadError(path, file.errorString().toStdString());
  const QByteArray bytes = file.readAll();
  // readAll returns what it got even when reading fails halfway, so the error state has to be
  // checked.
  if (file.error() != QFileDevice::NoError) throw FileReadError(path, file.errorString().toStdString());
  return bytes.toStdString();
}

void write_file_atomically(const std::string& path, const std::string& bytes, bool owner_only) {
  if (QFileInfo(native(path)).isDir()) throw FileWriteError(path, "a folder has that name");
  QSaveFile file(native(path));
  if (!file.open(QIODevice::WriteOnly)) throw FileWriteError(path, file.errorString().toStdString());
  // Before a byte is written, so the secret is never readable by others.
  if (owner_only && restrict_file_to_owner(file.handle()) != 0) {
    file.cancelWriting();
    throw FileWriteError(path, "cannot make it readable by its owner only");
  }
  const auto size = static_cast<qint64>(bytes.size());
  // Qt 5's commit() ignores a failed flush of its buffer and a failed sync, and
  // would rename a short file over the good one: check both before committing.
  const bool written = file.write(bytes.data(), size) == size && file.flush();
  // Syncing comes after the flush, as bytes still in Qt's buffer would not reach the disk with it.
  const bool synced = written && sync_file(file.handle()) == 0;
  if (!synced) {
    const std::string reason = written ? "cannot sync it to disk" : file.errorString().toStdString();
    file.cancelWriting();
    throw FileWriteError(path, reason);
  }
  if (!file.commit()) throw FileWriteError(path, file.errorString().toStdString());
}

std::optional<std::string> restrict_to_owner(const std::string& path) {
  const int shared = readable_by_others(path);
  // Negative means the permissions could not be read; 0 means nobody else can read the file, so
  // there is nothing to change or report.
  if (shared < 0) throw FileWriteError(path, "cannot read its permissions");
  if (shared == 0) return std::nullopt;
  if (restrict_path_to_owner(path) != 0) {
    throw FileWriteError(path, "cannot make it readable by its owner only");
  }
  return path + " holds a secret and was readable by other users; it is now readable by its owner only.";
}

bool path_exists(const std::string& path) {
  const QFileInfo info(native(path));
  // exists is false for a link whose target is gone; the second test counts such a link as
  // present.
  return info.exists() || info.isSymLink();
}

bool is_regular_file(const std::string& path) { return QFileInfo(native(path)).isFile(); }

std::optional<std::string> read_regular_file(const std::string& path) {
  std::error_code error;
  // The error_code overload returns false instead of throwing when the path cannot be examined.
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return bytes.str();
}
