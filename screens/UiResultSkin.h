// UiResultSkin: the small screen that presents a newly won hammer skin, from the skin screen's
// diamond draw or from a skin cell of the key reward screen, on the layer Normal. The skin is
// owned already; the player uses it at once or closes the screen and keeps the skin in use.
// Proxy: UiResultSkinProxy, template "ui/UiResultSkin".
//
// The opener shows the skin from a handler it appends to the proxy's cbUiOpenStart, which runs
// after this view's own onUiOpenStart:
//   proxy->cbUiOpenStart.add([skin](BaseUiProxy& p) { if (BaseUi* v = p.baseUi.get()) UiResultSkin::showOn(*v, skin); });
#pragma once

#include "data/LevelMap.pb.h"
#include "engine/scene/Handle.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "ui/BaseUi.h"

class UiResultSkin : public BaseUi {
public:
    static constexpr const char* SOUND_FORTUNE = "sound/fortune";
    static constexpr const char* SOUND_CLICK = "sound/click_yes";

    // The skin's icon.
    engine::Handle<engine::Image> imgSkin;
    // The skin shown (a copy: the screen may outlive whoever opened it).
    ProtoHammerSkin cachedSkin;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.prop("imgSkin", &UiResultSkin::imgSkin)
            .handler("event_confirm", &UiResultSkin::event_confirm)
            .handler("event_close", &UiResultSkin::event_close);
    }

    // Keeps the skin and loads its icon into imgSkin at the picture's native size (in a later
    // frame; the image stays off until the picture has arrived).
    void setSkin(const ProtoHammerSkin& value);
    // setSkin on view when it is a skin result screen (a template whose root is another view
    // shows nothing). The shape of the key reward screen's hook UiResultKey::cbSetSkin.
    static void showOn(BaseUi& view, const ProtoHammerSkin& skin);

    void onUiOpenStart() override;
    // Use it: the skin becomes the one in use, announced as Click_ResultSkinYes. The hammer shows
    // it from its next reset on.
    void event_confirm();
    // Not now: the skin in use stays, announced as Click_ResultSkinNo.
    void event_close();
};
