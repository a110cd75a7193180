// JavaScript the page's program links (emcc --js-library).
mergeInto(LibraryManager.library, {
  // SDL's audio calls these from its inline JavaScript, where the linker cannot see the use:
  // autoResumeAudioContext (its try at resuming the suspended audio; web/page.js makes sure of
  // it at the end of the first touch), dynCall runs SDL's audio callback. Naming this function in
  // DEFAULT_LIBRARY_FUNCS_TO_INCLUDE brings both in, as emscripten's own SDL port asks for them.
  vh_sdl_audio_support__deps: ['$autoResumeAudioContext', '$dynCall'],
  vh_sdl_audio_support: function() {},
});
