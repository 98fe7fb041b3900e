// Notes files: any bytes read in the encoding their mark names are written back unchanged; long
// lines cut for showing, then edited, join back to the file's text with the same edit.
#include "FuzzCheck.h"
#include "core/notes/NoteText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const qsizetype maxLine = 2 + data[0] % 32;
    const int editAt = data[1], removedWanted = data[2] % 8, added = data[3] % 4;
    const QByteArray bytes = qarn::fuzz::bytesOf(data + 4, size - 4);

    const qarn::NoteEncoding encoding = qarn::noteEncodingOf(bytes);
    const QString whole = qarn::decodeNoteFile(bytes, encoding);
    FUZZ_CHECK(qarn::encodeNoteFile(whole, encoding) == bytes);

    const QString text = qarn::noteTextFromFile(bytes, encoding);
    FUZZ_CHECK(!text.contains(QChar('\r')));
    qarn::ShownNoteText shown = qarn::splitLongLines(text, maxLine);
    FUZZ_CHECK(qarn::joinLongLines(shown.text, shown.breaks) == text);
    for (const QStringView line : QStringView(shown.text).split(u'\n'))
        FUZZ_CHECK(line.size() <= maxLine || !text.contains(line));

    // An edit as the memo makes it: characters replaced by typed ones that hold no line break.
    const qsizetype position = shown.text.isEmpty() ? 0 : editAt % (shown.text.size() + 1);
    const qsizetype removed = qMin<qsizetype>(removedWanted, shown.text.size() - position);
    qsizetype breaksBefore = 0, breaksRemoved = 0;
    for (const qsizetype at : shown.breaks) {
        breaksBefore += at < position;
        breaksRemoved += at >= position && at < position + removed;
    }
    const QString typed(added, QChar(u'x'));
    shown.text.replace(position, removed, typed);
    qarn::moveNoteBreaks(shown.breaks, position, removed, added);
    QString expected = text;
    expected.replace(position - breaksBefore, removed - breaksRemoved, typed);
    FUZZ_CHECK(qarn::joinLongLines(shown.text, shown.breaks) == expected);
    return 0;
}
