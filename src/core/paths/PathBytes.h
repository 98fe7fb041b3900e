// File names on this system are bytes. A name that is not valid UTF-8 (a Cyrillic name in
// Windows-1251, say) must still reach the file system as the same bytes, so text and bytes
// convert without loss: each byte that is not part of valid UTF-8 is kept as the lone surrogate
// U+DC80..U+DCFF, and turned back into that byte on the way out.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qarn {

QString pathFromBytes(QByteArrayView bytes);
QByteArray pathToBytes(QStringView path);

// The text for the eye: every kept byte shown as U+FFFD.
QString displayablePath(QStringView path);

} // namespace qarn
