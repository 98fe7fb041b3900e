// Reading a theme's scheme file.
#include "core/theme/ThemeScheme.h"

#include "core/settings/ProfileFile.h"

#include <algorithm>

namespace qarn {

ThemeScheme ThemeScheme::read(const ProfileFile& file) {
    ThemeScheme s;
    // The default goes through int and back; masking keeps the low 24 bits of any number read,
    // negative ones included.
    s.back = quint32(file.readInteger(u"Color", u"back", int(s.back))) & 0xFFFFFF;
    s.style = file.readString(u"Form", u"Style", s.style);
    // A width of 5 comes back as 24, one of 2000 as 800.
    s.trackBarW = std::clamp(file.readInteger(u"Sizes", u"TrackBarW", s.trackBarW),
                             kTrackBarMinWidth, kTrackBarMaxWidth);
    s.trackBarH = std::clamp(file.readInteger(u"Sizes", u"TrackBarH", s.trackBarH),
                             kTrackBarMinHeight, kTrackBarMaxHeight);
    s.space = std::clamp(file.readInteger(u"Sizes", u"Space", s.space), 0, kMaxSpace);
    s.isOnTop = file.readBool(u"Form", u"IsOnTop", s.isOnTop);
    return s;
}

SchemeStyle ThemeScheme::styleKind() const {
    // The comparison is exact and case-sensitive: "none" gives Unchanged.
    if (style == QLatin1String("None"))
        return SchemeStyle::None;
    if (style == QLatin1String("Transparent"))
        return SchemeStyle::Transparent;
    return SchemeStyle::Unchanged;
}

} // namespace qarn
