// FadeLoop: a chain of fade tweens, each starting the next from its completion callback. The
// tweens are keyed to the group, so killing the group's tweens stops the chain.
#include "engine/demo/FadeLoop.h"

#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiTweens.h"

namespace Engine::Demo {

CanvasGroup& FadeLoop::Group() const {
    CanvasGroup* group = GetComponent<CanvasGroup>();
    if (!group)
        throw Error(ErrorKind::MissingObject, "FadeLoop on object '" + GetObject().Path() +
                                                  "' needs an Engine.CanvasGroup on the same object: add one before it");
    return *group;
}

void FadeLoop::OnStart() { Resume(); }

void FadeLoop::OnEnable() {
    // The first start waits for OnStart, when every component of the object exists.
    if (started_) Resume();
}

void FadeLoop::OnDisable() {
    if (CanvasGroup* group = GetComponent<CanvasGroup>()) Tweens::Running().Kill(*group);
}

void FadeLoop::Resume() {
    Tweens::Running().Kill(Group());
    // A loop stopped half-way through hiding first shows the panel again.
    if (hiding_) FadeIn();
    else FadeOut();
}

void FadeLoop::FadeOut() {
    CanvasGroup& group = Group();
    Ref<FadeLoop> self(this);
    // The hold is a sequence interval so interaction stays on until the fade itself begins.
    Sequence::Create()
        .AppendInterval(hold)
        .AppendCallback([self] {
            if (!self) return;
            self->hiding_ = true;
            self->Group().SetInteractable(false);
        })
        .Append(TweenFade(group, minAlpha, fadeDuration))
        .SetTarget(group)
        .OnComplete([self] {
            if (self) self->FadeIn();
        });
}

void FadeLoop::FadeIn() {
    CanvasGroup& group = Group();
    Ref<FadeLoop> self(this);
    Sequence::Create()
        .AppendInterval(hold)
        .Append(TweenFade(group, 1, fadeDuration))
        .SetTarget(group)
        .OnComplete([self] {
            if (!self) return;
            self->hiding_ = false;
            self->Group().SetInteractable(true);
            self->FadeOut();
        });
}

}  // namespace Engine::Demo
