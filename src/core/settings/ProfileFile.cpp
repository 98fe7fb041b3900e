// The profile (INI) reader and writer, and the player's stored settings.
#include "core/settings/ProfileFile.h"

#include "core/paths/PathBytes.h"
#include "core/paths/PathParts.h"
#include "core/paths/ProgramDir.h"
#include "core/paths/SettingsDir.h"

#include <QDir>

#include <limits>
#include <stdexcept>

namespace qarn {

namespace {

// Only space and tab count as blanks here; other whitespace such as a form feed stays part of a
// name.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedBlanks(QByteArrayView text) {
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// The stored bytes are decoded as UTF-8 and lose only spaces and tabs, while the wanted name loses
// all surrounding whitespace; case is ignored, so " init " in the file matches u"Init".
bool sameName(QByteArrayView stored, QStringView wanted) {
    return QString::fromUtf8(trimmedBlanks(stored))
               .compare(wanted.trimmed(), Qt::CaseInsensitive) == 0;
}

// "[Name]" with optional blanks; text after "]" is ignored.
std::optional<QByteArrayView> sectionNameOf(QByteArrayView line) {
    line = trimmedBlanks(line);
    if (!line.startsWith('['))
        return std::nullopt;
    const qsizetype close = line.indexOf(']');
    if (close < 0)
        return std::nullopt;
    // For "[Init]" close is 5, so sliced(1, 4) gives "Init"; "[]" gives an empty name but is still
    // a header.
    return line.sliced(1, close - 1);
}

// Returns -1 for any character outside the base, which makes parseInteger reject the whole text;
// letters count only in base 16.
int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

void checkWritable(QStringView text) {
    if (!ProfileFile::storable(text))
        throw std::invalid_argument("A line break or zero cannot be stored in a profile file");
}

} // namespace

bool ProfileFile::storable(QStringView text) {
    for (QChar c : text)
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return false;
    return true;
}

ProfileFile ProfileFile::unreadable(QString fileName, QString why) {
    ProfileFile file(std::move(fileName), QByteArray());
    file.unreadable_ = why.isEmpty() ? QStringLiteral("Cannot read %1").arg(file.fileName_) : why;
    return file;
}

// Each line keeps its own break bytes, so toBytes() gives back the input unchanged until something
// is written.
ProfileFile::ProfileFile(QString fileName, const QByteArray& bytes)
    : fileName_(std::move(fileName)) {
    bool breakStyleSeen = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        // CR followed by LF is one two-byte break, and a lone CR or LF is one byte: "a\r\nb" gives
        // {"a", "\r\n"} and {"b", ""}.
        const qsizetype breakLength =
            (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        lines_.push_back({bytes.mid(start, i - start), bytes.mid(i, breakLength)});
        // Only the first break sets newLineBreak_ for lines added later; a file with no break
        // keeps the LF default.
        if (!breakStyleSeen) {
            newLineBreak_ = lines_.back().eol;
            breakStyleSeen = true;
        }
        // Skips the LF of a CR LF pair so it is not taken as a second, empty line.
        i += breakLength - 1;
        start = i + 1;
    }
    // Text after the last break becomes a line with an empty eol; a file that ends in a break gets
    // no extra empty line.
    if (start < bytes.size())
        lines_.push_back({bytes.mid(start), QByteArray()});
}

// One pass in file order: each header turns matching on or off, so a later header with the same
// name resumes the search.
ProfileFile::Found ProfileFile::find(QStringView section, QStringView key) const {
    Found found;
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const QByteArray& text = lines_[i].text;
        if (const auto name = sectionNameOf(text)) {
            inSection = sameName(*name, section);
            // Only the first header of the section is kept; writeString appends a missing key
            // after this one, not after a duplicate.
            if (inSection && found.sectionHeader < 0)
                found.sectionHeader = static_cast<int>(i);
            continue;
        }
        if (!inSection)
            continue;
        // Lines in the section without "=" (comments, blank lines) are passed over; the key is the
        // text before the first "=".
        const qsizetype equals = text.indexOf('=');
        if (equals >= 0 && sameName(QByteArrayView(text).first(equals), key)) {
            found.line = static_cast<int>(i);
            // Returns at the first match; when the key is missing, the whole file has been scanned
            // and sectionHeader is final.
            return found;
        }
    }
    return found;
}

bool ProfileFile::valueExists(QStringView section, QStringView key) const {
    return find(section, key).line >= 0;
}

QString ProfileFile::readString(QStringView section, QStringView key,
                                const QString& defaultValue) const {
    const Found found = find(section, key);
    if (found.line < 0)
        return defaultValue;
    const QByteArray& text = lines_[static_cast<size_t>(found.line)].text;
    // The value is everything after the first "=", blanks included, turned into text by
    // pathFromBytes.
    return pathFromBytes(QByteArrayView(text).sliced(text.indexOf('=') + 1));
}

std::optional<int> ProfileFile::parseInteger(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    // One sign comes after the blanks and before the prefix, so " -$1F" gives -31; "0x" alone has
    // no digits and gives nothing.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' &&
               (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;
    // One past INT_MAX, so INT_MIN can be written.
    constexpr qint64 kLimit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checked after every digit, so magnitude never exceeds kLimit times 16 plus 15 and stays
        // within qint64.
        if (magnitude > kLimit)
            return std::nullopt;
    }
    // kLimit fits only as a negative: "-2147483648" gives INT_MIN, "2147483648" gives nothing.
    if (!negative && magnitude == kLimit)
        return std::nullopt;
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int ProfileFile::readInteger(QStringView section, QStringView key, int defaultValue) const {
    if (!valueExists(section, key))
        return defaultValue;
    return parseInteger(readString(section, key, QString())).value_or(defaultValue);
}

bool ProfileFile::readBool(QStringView section, QStringView key, bool defaultValue) const {
    // Text such as "true" is no integer and gives the default, not true.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// All three texts are checked before lines_ is touched, so a rejected write changes nothing.
void ProfileFile::writeString(QStringView section, QStringView key, const QString& value) {
    checkWritable(section);
    checkWritable(key);
    checkWritable(value);
    const Found found = find(section, key);
    if (found.line >= 0) {
        QByteArray& text = lines_[static_cast<size_t>(found.line)].text;
        // The key keeps its stored spelling, case and blanks; only the text after the first "=" is
        // replaced.
        text.truncate(text.indexOf('=') + 1);
        text += pathToBytes(value);
        return;
    }
    const QByteArray entry = key.toUtf8() + '=' + pathToBytes(value);
    // The line before a missing last break gets one, so the new lines start on their own.
    if (!lines_.empty() && lines_.back().eol.isEmpty())
        lines_.back().eol = newLineBreak_;
    // With no header for the section, a new header and the entry go at the end of the file.
    if (found.sectionHeader < 0) {
        lines_.push_back({'[' + section.toUtf8() + ']', newLineBreak_});
        lines_.push_back({entry, newLineBreak_});
        return;
    }
    // After the section's last non-blank line, so blank separator lines stay before the next one.
    size_t insertAt = static_cast<size_t>(found.sectionHeader) + 1;
    for (size_t i = insertAt; i < lines_.size() && !sectionNameOf(lines_[i].text); ++i)
        if (!trimmedBlanks(lines_[i].text).isEmpty())
            insertAt = i + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), {entry, newLineBreak_});
}

void ProfileFile::writeInteger(QStringView section, QStringView key, int value) {
    writeString(section, key, QString::number(value));
}

void ProfileFile::writeBool(QStringView section, QStringView key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Each line is joined with its own break, so untouched lines keep their original CR LF, CR or LF.
QByteArray ProfileFile::toBytes() const {
    QByteArray bytes;
    for (const Line& line : lines_)
        bytes += line.text + line.eol;
    return bytes;
}

PlayerSettings PlayerSettings::read(const ProfileFile& file, const QString& programDir) {
    PlayerSettings s;
    s.theme = file.readString(u"Color", u"Theme", QString());
    s.top = file.readInteger(u"Form", u"Top", s.top);
    s.left = file.readInteger(u"Form", u"Left", s.left);
    s.transparent = file.readInteger(u"Form", u"Transparent", s.transparent);
    s.repeat = file.readBool(u"Init", u"Repeat", s.repeat);
    s.random = file.readBool(u"Init", u"Random", s.random);
    s.savePlayList = file.readBool(u"Init", u"SavePlayList", s.savePlayList);
    s.hidePl = file.readBool(u"Init", u"HidePl", s.hidePl);
    s.engLang = file.readBool(u"Init", u"EngLang", s.engLang);
    // The default path is used only when LastFile is missing; a present but empty value stays
    // empty.
    s.lastFile = file.readString(u"Init", u"LastFile", defaultLastFile(programDir));
    return s;
}

void PlayerSettings::writeWindowAndOptions(ProfileFile& file) const {
    file.writeInteger(u"Form", u"Top", top);
    file.writeInteger(u"Form", u"Left", left);
    file.writeInteger(u"Form", u"Transparent", transparent);
    file.writeBool(u"Init", u"Repeat", repeat);
    file.writeBool(u"Init", u"Random", random);
    file.writeBool(u"Init", u"SavePlayList", savePlayList);
}

void PlayerSettings::writeRemaining(ProfileFile& file) const {
    // A path the file cannot hold is stored empty: losing it beats losing what follows it.
    auto storableOrEmpty = [](const QString& path) {
        return ProfileFile::storable(path) ? path : QString();
    };
    file.writeString(u"Init", u"LastFile", storableOrEmpty(lastFile));
    file.writeString(u"Color", u"Theme", storableOrEmpty(theme));
    file.writeBool(u"Init", u"HidePl", hidePl);
    file.writeBool(u"Init", u"EngLang", engLang);
}

namespace {
// Adds "/" only when missing, so "/p" and "/p/" both give "/p/".
QString withSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}
} // namespace

// Removes as many characters from the end as extensionOf returns, then appends ".INI".
QString settingsFilePath(const QString& programFilePath) {
    return programFilePath.left(programFilePath.size() - extensionOf(programFilePath).size()) +
           QStringLiteral(".INI");
}

// The program's own name with ".INI", in the settings folder.
QString playerSettingsFile() {
    // Only the program's file name is kept, so the settings file lies in the settings folder
    // whatever folder the program runs from.
    return settingsFilePath(settingsFile(fileNameOf(programFilePath())));
}

QString lastPlaylistFile() {
    return settingsFile(QLatin1String(kLastPlaylistName));
}

QString themesFolder(const QString& programDir) {
    return withSlash(programDir) + QLatin1String(kThemesFolderName);
}

QString defaultLastFile(const QString& programDir) {
    return withSlash(programDir) + QStringLiteral("samples/") + QLatin1String(kSampleTuneName);
}

QString defaultThemeFolder(const QString& programDir) {
    return themesFolder(programDir) + QStringLiteral("/default/");
}

// Both paths are cleaned first, so "/p/thems/a/../b" counts as "/p/thems/b".
bool isInThemesFolder(const QString& folder, const QString& programDir) {
    const QString themes = QDir::cleanPath(themesFolder(programDir));
    const QString clean = QDir::cleanPath(folder);
    // The slash keeps "/p/thems2" out; the length check keeps out "/p/thems/" itself, which cleans
    // to "/p/thems".
    return clean.startsWith(themes + u'/') && clean.size() > themes.size() + 1;
}

QString themeFolderFrom(const QString& stored, const QString& programDir,
                        const std::function<bool(const QString&)>& isReadableFile) {
    if (!stored.isEmpty() && isInThemesFolder(stored, programDir) &&
        isReadableFile(stored + QLatin1String(kThemeMarkPicture)))
        return stored;
    return defaultThemeFolder(programDir);
}

} // namespace qarn
