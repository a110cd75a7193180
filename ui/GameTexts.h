// GameTexts: the catalogue keys of the texts the code writes (toasts, the advertisement's
// caption), as opposed to those the templates name. The content check holds every catalogue to
// ALL, so a key added here without its texts is caught before it ships. The texts themselves are
// in resources/text/<language>.json (engine::Catalogue).
#pragma once

struct GameTexts {
    // The toast when the host has no advertisement to show.
    static constexpr const char* NO_AD = "toast.noAd";
    // The saved game's notices (UiToast).
    static constexpr const char* SAVE_DAMAGED = "toast.saveDamaged";
    static constexpr const char* SAVE_NOT_KEPT = "toast.saveNotKept";
    static constexpr const char* SAVE_FAILING = "toast.saveFailing";
    // The question before quitting (BackKey), for Escape and for a phone's back key.
    static constexpr const char* QUIT_ESCAPE = "toast.quitEscape";
    static constexpr const char* QUIT_BACK = "toast.quitBack";
    // The advertisement stand-in's caption, with {seconds}: a reward follows, or only the game.
    static constexpr const char* AD_REWARD = "ad.reward";
    static constexpr const char* AD_PLAIN = "ad.plain";

    static constexpr const char* ALL[] = {NO_AD,       SAVE_DAMAGED, SAVE_NOT_KEPT, SAVE_FAILING,
                                          QUIT_ESCAPE, QUIT_BACK,    AD_REWARD,     AD_PLAIN};
};
