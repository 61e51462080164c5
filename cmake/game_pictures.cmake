# The game's own pictures, drawn at build time by tools/picturebuild into the generated content
# folder's pictures/ (scenes name them as pictures/NAME); a name ending in ".tile.png" repeats
# without a seam. The web build checks that the desktop build it packs has made them.
set(TILTRACE_GAME_PICTURES
  pedal-accelerator.png pedal-brake.png win.png lose.png
  flag-ita.png flag-spa.png flag-fra.png flag-fin.png
  reward-car.png reward-wheels.png reward-bodykit.png reward-spoiler.png reward-exhaust.png
  asphalt.tile.png kerb.png)
