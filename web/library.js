// JavaScript the module links in.
mergeInto(LibraryManager.library, {
  // SDL's Web Audio code calls these two from inline scripts, which cannot ask the linker for
  // them; the audio device names this function so that they come along.
  checkpoint_keep_sdl_audio_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  checkpoint_keep_sdl_audio_helpers: function () {},
});
