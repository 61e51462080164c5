// The drawing buffer's pixels per CSS pixel, as the game's window asks for it: the page's
// choice (capped below a phone's full device scale, lowered while frames come late).
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function() {
    return (Module.tiltraceDrawingScale && Module.tiltraceDrawingScale()) || devicePixelRatio || 1;
  },
});
