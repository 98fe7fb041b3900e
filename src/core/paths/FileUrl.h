// The local file a file: address names.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace qarn {

// The path of a file: address on this machine (no host, or "localhost"), decoded once and byte
// for byte: percent-escaped bytes that are not UTF-8 stay those bytes (see PathBytes.h). Nullopt
// for another scheme, another host, a path that is not absolute or one with a zero byte.
std::optional<QString> localPathOfUrl(const QUrl& url);
std::optional<QString> localPathOfUrl(const QString& url);

// The file: address of an absolute path, its bytes percent-encoded: localPathOfUrl's inverse.
QString fileUrlOfPath(const QString& path);

} // namespace qarn
