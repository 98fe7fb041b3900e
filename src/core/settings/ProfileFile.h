// Profile (INI) files: the settings file and theme scheme files, and the player's stored settings.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace qarn {

// An INI file held in memory, read and changed there; its bytes are written back when the caller
// chooses (platform/PlayerFiles.h loads and saves it). Lines are "[Section]" headers and
// "Key=Value" entries; everything else is kept byte for byte when the file is saved.
//
// Rules: section and key names match without regard to case (blanks around them ignored); the
// value is the exact text after the first "="; the first matching key of the first section that
// has it wins (duplicate sections are searched in file order); a missing file, section or key
// gives the caller's default, a present but empty value the empty text. Line breaks are CR LF,
// CR or LF; new lines use the file's first break style (LF for a new file).
class ProfileFile {
public:
    // The file's content as read; a missing file is empty.
    ProfileFile(QString fileName, const QByteArray& bytes);
    // A file that exists but could not be read: taken as empty, and never saved over, since that
    // would throw away what could not be read.
    static ProfileFile unreadable(QString fileName, QString why);

    const QString& fileName() const { return fileName_; }
    // Why the file could not be read; empty when it was.
    const QString& unreadableReason() const { return unreadable_; }

    bool valueExists(QStringView section, QStringView key) const;
    QString readString(QStringView section, QStringView key, const QString& defaultValue) const;
    // Decimal, or hexadecimal after "0x" or "$", with optional leading blanks and sign; any
    // other text (trailing blanks included) or a value outside int gives the default.
    int readInteger(QStringView section, QStringView key, int defaultValue) const;
    // Any integer other than 0 is true; text that is no integer gives the default.
    bool readBool(QStringView section, QStringView key, bool defaultValue) const;

    // These change the copy in memory only. A key is replaced in place, or added at
    // the end of its section, or with a new section at the end of the file. A line break or zero
    // in a name or value would corrupt the file: std::invalid_argument, nothing changes.
    void writeString(QStringView section, QStringView key, const QString& value);
    // Whether a name or value can be written: no line break, no zero.
    static bool storable(QStringView text);
    void writeInteger(QStringView section, QStringView key, int value);
    void writeBool(QStringView section, QStringView key, bool value);

    QByteArray toBytes() const;

    // The integer rule of readInteger, or nothing.
    static std::optional<int> parseInteger(QStringView text);

private:
    struct Line {
        QByteArray text;
        QByteArray eol;
    };
    struct Found {
        int line = -1;          // the key's line, or -1
        int sectionHeader = -1; // the first header of the section, or -1
    };
    Found find(QStringView section, QStringView key) const;

    QString fileName_;
    QString unreadable_; // why an existing file could not be read; save() then refuses
    std::vector<Line> lines_;
    QByteArray newLineBreak_ = "\n";
};

// The settings the player keeps between runs, with their defaults.
struct PlayerSettings {
    QString theme; // [Color] Theme as stored; see themeFolderFrom
    int top = 10;  // [Form]
    int left = 10;
    int transparent = 255; // as stored; the slider clamps it to its range
    bool repeat = false;   // [Init]
    bool random = false;
    bool savePlayList = false;
    bool hidePl = true;
    bool engLang = true;
    QString lastFile; // defaultLastFile() when missing

    static PlayerSettings read(const ProfileFile& file, const QString& programDir);
    // The first group of the close order: Top, Left, Transparent; Repeat, Random, SavePlayList.
    void writeWindowAndOptions(ProfileFile& file) const;
    // The group after "Last.qpl": LastFile, Theme, HidePl, EngLang. A path that is not
    // storable is written empty, so the others are always written.
    void writeRemaining(ProfileFile& file) const;
};

// The names the player gives files and folders of its own, each written only here.
inline constexpr char kThemesFolderName[] = "thems";
inline constexpr char kLastPlaylistName[] = "Last.qpl";
// A theme folder holds this picture at least.
inline constexpr char kThemeMarkPicture[] = "play.bmp";

// The program's full path with its extension replaced by ".INI" (added when it has none).
QString settingsFilePath(const QString& programFilePath);
// The settings file and the last playlist in the settings folder (SettingsDir.h).
QString playerSettingsFile();
QString lastPlaylistFile();
// programDir/thems, without a slash at the end.
QString themesFolder(const QString& programDir);
// The sample tune built into the program folder.
QString defaultLastFile(const QString& programDir);
// programDir/thems/default/, ending in "/".
QString defaultThemeFolder(const QString& programDir);
// Whether a folder lies inside programDir/thems/ (not thems/ itself), once "." and ".." are
// resolved in the text.
bool isInThemesFolder(const QString& folder, const QString& programDir);
// stored when it lies inside the themes folder and holds kThemeMarkPicture as a readable file, else
// the default theme folder.
QString themeFolderFrom(const QString& stored, const QString& programDir,
                        const std::function<bool(const QString&)>& isReadableFile);

// Settings are a few hundred bytes; a larger file is not ours to load.
inline constexpr qint64 kMaxProfileBytes = 16LL << 20;

inline constexpr char kSampleTuneName[] = "OdeToJoy.mid";

} // namespace qarn
