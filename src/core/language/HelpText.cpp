// The help panel's text from the bytes of a help file.
#include "core/language/HelpText.h"

#include <QStringDecoder>

namespace qarn {

QString helpTextFromBytes(QByteArrayView bytes) {
    // The decoder drops a leading byte-order mark, as editors on other systems write one.
    QString text = QStringDecoder(QStringDecoder::Utf8)(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    if (text.endsWith(QChar('\n')))
        text.chop(1);
    return text;
}

} // namespace qarn
