// The SVG text a metafile library writes, made into text an XML reader takes.
#pragma once

#include <QByteArray>

namespace qarn {

// The character the Symbol font draws for a byte: Greek letters and mathematical signs in place
// of Latin ones; U+FFFD where the font has nothing.
char32_t symbolFontCharacter(unsigned char byte);

// libwmf writes a text element's bytes as the metafile holds them: 8-bit text in the font's own
// encoding, with "<" and "&" unescaped, and the face names as raw bytes. Here text in the Symbol
// font becomes the characters that font shows, other 8-bit text is read as Windows-1252, text
// is escaped, and control bytes (which XML cannot hold) are left out. Everything else is kept.
QByteArray readableMetafileSvg(const QByteArray& svg);

} // namespace qarn
