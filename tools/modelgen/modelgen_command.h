#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// The `modelgen` command line; every file it writes lands whole or not at
// all, and two runs with the same arguments write the same bytes.
//   modelgen humanoid -o OUT.dgo [--bones 5|18] [--height H] [--weapon]
//       [--blink] [--anim NAME=PRESET]... [--sound-group N]
//       [--hit-sounds N[,N...]] [--shot-sound N] [--hit-effect N]
//       [--cloth R,G,B]
//   modelgen stage -o OUT.dgo [--size S] [--cells N] [--wall-height H]
//   modelgen prop octahedron|coin -o OUT.dgo [--radius R]
//       [--anim NAME=PRESET]... [--colour R,G,B]
//       write the model and, beside it, its textures as BMP files named
//       after the model (OUT_skin.bmp and the like). Humanoid presets: idle,
//       walk, attack, shot, damage, down; prop presets: spin, shrink,
//       burst, still.
//   modelgen shadow -o OUT.bmp [--size N]
//       a drop shadow's texture: OUT.bmp black, OUT_a.bmp beside it the
//       alpha image (a soft round spot) that the texture loader merges in.
//   modelgen effects DIR [--def NAME|-] [--data NAME|-] [--sound-group N]
//       [--sound N]
//       writes the effect definition file DIR/NAME.dat (default "effdef")
//       with its textures DIR/NAME0.bmp and on, and the effect file
//       DIR/NAME.dat (default "effdata"); "-" leaves one out.
// Returns the exit code: 0 done, 1 failed, 2 bad usage.
int RunModelgenCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace tools
