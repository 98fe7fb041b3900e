// The help panel's text from the bytes of a help file.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace qarn {

// UTF-8 text (a leading byte-order mark dropped) with every line break (CR LF, LF or a lone CR)
// made LF; a final line break does not add an empty line.
QString helpTextFromBytes(QByteArrayView bytes);

} // namespace qarn
