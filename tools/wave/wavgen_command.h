#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// The `wavgen` command line: writes a mono 16-bit WAVE file of a sound or
// a tune made from its description alone, the same bytes each time.
//   wavgen sound OUTPUT [--rate HZ] [--length SECONDS] [--attack S]
//       [--decay S] [--release S] [--seed N] [--peak SHARE]
//       [--layer WAVE [--from HZ] [--to HZ] [--volume V]]...
//   wavgen tune OUTPUT [--rate HZ] [--tempo BPM] [--seed N] [--peak SHARE]
//       [--voice WAVE "NOTES" [--volume V] [--attack S] [--decay S]
//        [--release S]]...
// WAVE is sine, square, saw, triangle or noise; NOTES as ParseNotes reads
// them ("C4:1 E4:0.5 R:0.5"). --from, --to and --volume belong to the
// layer before them, --volume and the envelope of a tune to the voice
// before them. Returns the exit code: 0 done, 1 failed, 2 bad usage.
int RunWavgenCommand(const std::vector<std::string>& arguments, std::ostream& err);

} // namespace tools
