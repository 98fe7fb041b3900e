// Whether the system volume found at start goes back onto its sink when the player ends.
#pragma once

#include <QList>

#include <optional>

namespace qarn {

// A sink's volume channel by channel, in the sound server's units (0x10000 is 100 %).
using ChannelLevels = QList<quint32>;

// A server may keep levels in a form of its own (PipeWire keeps floats) and report a setting a
// unit or two off what was asked: levels this close count as the same setting.
inline constexpr quint32 kSameLevelSlack = 0x10000 / 1000;

bool sameLevels(const ChannelLevels& a, const ChannelLevels& b);

// What is known at the end about the sink that was the default output at start.
struct VolumeAtExit {
    ChannelLevels start;
    std::optional<ChannelLevels> lastSet; // the player's last setting of that sink; none: never
    std::optional<ChannelLevels> now;     // none: the sink is gone
};

// Only what the player changed is put back: the player set that sink during the run and the sink
// still holds that setting (a change made elsewhere since stands), it is not at its start levels
// already, and the levels still fit its channels.
bool putsStartVolumeBack(const VolumeAtExit& sink);

} // namespace qarn
