/*
 * Replays the last kept shot on temporary sprite copies that are rebuilt for each run. Keep stores
 * the record and notes where each piece stands. Play builds the copies from looks captured
 * earlier, then hands ShotPlayer callbacks that find a copy by name or start its fall. Update then
 * advances the player by scaled frame time and closes the replay as soon as the board becomes
 * busy. Looks have to be captured while pieces are whole, so RefreshLooks runs at start, when a
 * shot is kept and when a simulation begins.
 */
#include "match/ReplayControl.h"

#include <algorithm>
#include <cmath>

#include "board/BoardLayout.h"
#include "board/BoardVocabulary.h"
#include "board/PhysicsManager.h"
#include "board/PocketAnimator.h"
#include "board/StrikerController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UIStyle.h"

namespace carrom {
namespace {

constexpr float kFallSeconds = 0.35f;  // a copy's fall into its pocket at normal speed

// Acts only when the state differs, so Update can call it every frame without activating the
// object again. A null object is ignored.
void SetShown(GameObject* g, bool shown) {
    if (g && g->activeSelf() != shown) g->SetActive(shown);
}

// Comparing squared distances gives the same winner as real distances. On a tie the earlier pocket
// stays, and with no pockets the result is the origin.
Vector2 NearestPocket(Vector2 at) {
    Vector2 best{};
    float bestD = INFINITY;
    for (Vector2 p : BoardLayout::PocketCentres())
        if (float d = (p - at).sqrMagnitude(); d < bestD) bestD = d, best = p;
    return best;
}

std::string KindName(std::string_view tag, const std::string& id) {
    if (tag == Tags::White) return "White";
    if (tag == Tags::Black) return "Black";
    if (tag == Tags::Queen) return "Queen";
    return id;
}

// The first sample of a piece's track, if it has one.
std::optional<Vector2> TrackStart(const ShotReplayData& r, const std::string& id) {
    // All tracks share the trackX and trackY arrays, and trackStart gives the index of a piece's
    // first sample. With trackStart 12 and trackLen 30, the result is sample 12. A zero length is
    // skipped because its start index need not point at a sample of this piece.
    for (size_t i = 0; i < r.pieceIds.size(); ++i)
        if (r.pieceIds[i] == id && r.trackLen[i] > 0)
            return Vector2{r.trackX[r.trackStart[i]], r.trackY[r.trackStart[i]]};
    return std::nullopt;
}

// The place stored with the piece's entry in pid, used by BuildCopies when the piece has no track.
// The first matching entry wins.
std::optional<Vector2> PocketStart(const ShotReplayData& r, const std::string& id) {
    for (size_t i = 0; i < r.pid.size(); ++i)
        if (r.pid[i] == id) return Vector2{r.pex[i], r.pey[i]};
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Interface

void ReplayControl::Awake() {
    ClaimInstance(false);
}

// The player ends before the copies go, because its callbacks capture this object and look the
// copies up.
void ReplayControl::OnDestroy() {
    _player.End();
    DropCopies();
    ReleaseInstance();
}

void ReplayControl::Start() {
    RefreshLooks();
    SetShown(panel.get(), false);
    Ref<ReplayControl> self = this;
    // Each listener holds a Ref and tests it before use, so a button that outlives this control
    // does nothing when pressed. Buttons that were not assigned are skipped.
    auto bind = [&](const Ref<Button>& b, float speed) {
        if (b)
            b->onClick.Listen([self, speed] {
                if (self) self->Play(speed);
            });
    };
    bind(replayButton, NormalSpeed);
    bind(normalButton, NormalSpeed);
    bind(halfButton, HalfSpeed);
    if (closeButton)
        closeButton->onClick.Listen([self] {
            if (self) self->Cancel();
        });
}

// A record that ShotPlayer reports a problem with is ignored entirely: the previous shot stays
// kept and an open replay goes on. Otherwise the open replay is closed before the record behind it
// is replaced.
void ReplayControl::Keep(const ShotReplayData& record) {
    if (!ShotPlayer::Problem(record).empty()) return;
    Cancel();
    RefreshLooks();
    // Notes where each piece stands now, for pieces the record says nothing about. If a view's
    // piece no longer exists, onBoard turns false and the old position stays, which is harmless
    // since BuildCopies reads it only when onBoard is true.
    for (PieceView& v : _views) {
        GameObject* g = nullptr;
        for (const Ref<GameObject>& p : pieces)
            if (p && p->name() == v.id) g = p.get();
        v.onBoard = g && g->activeSelf();
        if (g) v.at = g->transform().position().xy();
    }
    _kept = record;
}

// A missing physics manager or an unset boardBusy counts as not busy.
bool ReplayControl::Busy() const {
    return (PhysicsManager::Instance && PhysicsManager::Instance->IsSimulating()) ||
           (boardBusy && boardBusy());
}

void ReplayControl::Play(float speed) {
    if (!_kept || Busy()) return;
    // A restart clears the previous run first, so pressing a speed button in mid-replay starts
    // again from the first sample with fresh, unfaded copies.
    _player.End();
    DropCopies();
    // Zero and negative speeds become normal speed, because Fall divides by this value.
    _speed = speed > 0 ? speed : NormalSpeed;
    BuildCopies();
    ShotPlayer::Host host;
    // The callbacks resolve the copy by name on each call instead of holding pointers. A piece
    // without a copy gives null, which Fall ignores.
    host.piece = [this](const std::string& id) { return Copy(id); };
    host.piecePocketed = [this](const std::string& id, float x, float y) { Fall(Copy(id), {x, y}); };
    host.strikerPocketed = [this](float x, float y) { Fall(_strikerCopy.get(), {x, y}); };
    // Comes after BuildCopies, so the host's lookups have copies to find.
    _player.Begin(*_kept, std::move(host));
    ShowPanel();
}

void ReplayControl::Cancel() {
    _player.End();
    DropCopies();
    SetShown(panel.get(), false);
}

bool ReplayControl::IsOpen() const {
    GameObject* p = panel.get();
    return p && p->activeSelf();
}

std::string ReplayControl::PocketOrderText() const {
    if (!_kept) return {};
    const ShotReplayData& r = *_kept;
    std::vector<std::pair<float, std::string>> falls;
    for (size_t i = 0; i < r.pid.size(); ++i) {
        std::string tag;
        for (const PieceView& v : _views)
            if (v.id == r.pid[i]) tag = v.tag;
        falls.emplace_back(r.pt[i], KindName(tag, r.pid[i]));
    }
    // A negative time means the striker was not pocketed in this shot.
    if (r.strikerPocketT >= 0) falls.emplace_back(r.strikerPocketT, "Striker");
    std::stable_sort(falls.begin(), falls.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (falls.empty()) return "Pocketed: nothing";
    std::string out = "Pocketed: ";
    for (size_t i = 0; i < falls.size(); ++i) out += (i ? ", " : "") + falls[i].second;
    return out;
}

void ReplayControl::Update() {
    bool running = PhysicsManager::Instance && PhysicsManager::Instance->IsSimulating();
    // Reacts only to the change from idle to running, comparing with the flag from the previous
    // frame. Later frames of the same shot don't refresh from here.
    if (running && !_shotRunning) RefreshLooks();  // a shot starts: every piece shows whole
    _shotRunning = running;
    bool busy = Busy();
    // Runs before the button is updated, so the replay button reappears in the same frame that the
    // panel closes.
    if (busy && IsOpen()) Cancel();
    if (Button* b = replayButton.get()) {
        b->interactable = _kept.has_value() && !busy;
        SetShown(b->gameObject(), !IsOpen());
    }
    if (!_player.IsActive()) return;
    // At half speed a frame of 0.02 s advances the shot by 0.01 s. When Render returns false only
    // the title changes; the panel and the copies stay up until the replay is closed, cancelled or
    // restarted.
    if (!_player.Render(static_cast<float>(Time::deltaTime) * _speed, _strikerCopy.get()))
        if (Text* t = titleText.get()) t->text = "Replay · end of the shot";
}

// ---------------------------------------------------------------------------------------------
// Looks of the pieces: taken while they show whole (a piece that fell is faded and shrunk)

std::vector<ReplayControl::Look> ReplayControl::LooksOf(GameObject* g, bool withChildren) {
    // Stores each sprite's offset from the object's centre along with its world scale and
    // rotation, so CopyOf can rebuild it without the original hierarchy.
    std::vector<Look> out;
    Vector2 centre = g->transform().position().xy();
    std::vector<SpriteRenderer*> renderers;
    if (withChildren)
        renderers = g->GetComponentsInChildren<SpriteRenderer>(true);
    else if (auto* r = g->GetComponent<SpriteRenderer>())
        renderers.push_back(r);
    for (SpriteRenderer* r : renderers) {
        // The child search also returns inactive objects, so parts that are switched off, disabled
        // or without a sprite are filtered out here.
        if (!r->enabled() || !r->gameObject()->activeSelf() || !r->sprite) continue;
        const Transform& t = r->transform();
        out.push_back(
            {r->sprite, r->color, r->sortingOrder, t.position().xy() - centre, t.lossyScale(), t.eulerZ()});
    }
    return out;
}

void ReplayControl::RefreshLooks() {
    for (const Ref<GameObject>& p : pieces) {
        GameObject* g = p.get();
        if (!g) continue;
        // A view is added the first time a name is seen and is never removed, so a piece keeps its
        // last look after it leaves the board. The pointer is valid only until the next
        // emplace_back, which may move the vector's elements.
        PieceView* v = ViewOf(g->name());
        if (!v) {
            v = &_views.emplace_back();
            v->id = g->name();
        }
        v->tag = g->tag;
        auto* anim = g->GetComponent<PocketAnimator>();
        // An inactive or falling piece keeps the looks taken earlier; capturing it now would store
        // a faded, shrunken sprite and the copy would start that way.
        if (g->activeSelf() && !(anim && anim->IsPocketing())) v->looks = LooksOf(g, true);
    }
    StrikerController* s = striker.get();
    if (s && s->gameObject()->activeSelf() && !s->IsPocketing() && !s->HiddenAfterPocket())
        _strikerLooks = LooksOf(s->gameObject(), false);
    else if (s && !_strikerLooks.empty())
        if (auto* r = s->GetComponent<SpriteRenderer>(); r && r->sprite) _strikerLooks[0].sprite = r->sprite;
}

ReplayControl::PieceView* ReplayControl::ViewOf(const std::string& id) {
    for (PieceView& v : _views)
        if (v.id == id) return &v;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The copies: the board's art and every piece the shot started with, over the real board

void ReplayControl::BuildCopies() {
    GameObject* root = GameObject::Create(BoardRootName);
    _copies = root;
    if (SpriteRenderer* b = boardSprite.get()) {
        GameObject* board = GameObject::Create("Board", root);
        const Transform& t = b->transform();
        board->transform().SetPosition({t.position().x, t.position().y, 0});
        board->transform().SetEulerZ(t.eulerZ());
        // The root has no parent, so the board's world scale can be applied as a local scale.
        board->transform().SetLocalScale(t.lossyScale());
        auto* r = board->AddComponent<SpriteRenderer>();
        r->sprite = b->sprite;
        r->color = b->color;
        r->drawMode = b->drawMode;
        r->size = b->size;
        // The same offset is added to the board and to every piece part, which keeps their
        // relative order: orders 0 and 5 become 20 and 25.
        r->sortingOrder = b->sortingOrder + SortingOffset;
    }
    const ShotReplayData& rec = *_kept;
    for (const PieceView& v : _views) {
        // The start position is chosen in order: first track sample, pocket entry, then the place
        // noted by Keep. A piece with none of these, such as one pocketed in an earlier shot, gets
        // no copy.
        std::optional<Vector2> at = TrackStart(rec, v.id);
        if (!at) at = PocketStart(rec, v.id);
        if (!at && v.onBoard) at = v.at;
        if (at) CopyOf(root, v.id, v.looks, *at);
    }
    // The first striker position is read only when the record holds striker samples. Without them
    // _strikerCopy stays null, as DropCopies left it.
    if (!rec.strikerT.empty())
        _strikerCopy = CopyOf(root, "Striker", _strikerLooks, {rec.strikerX[0], rec.strikerY[0]});
}

// The name doubles as the key that Copy searches for under the root, so it must equal the piece's
// id in the record.
GameObject* ReplayControl::CopyOf(GameObject* parent, const std::string& name, const std::vector<Look>& looks,
                                  Vector2 at) {
    GameObject* g = GameObject::Create(name, parent);
    g->SetActive(false);  // the fall caches its sprites when it wakes
    g->transform().SetPosition({at.x, at.y, 0});
    for (size_t i = 0; i < looks.size(); ++i) {
        const Look& l = looks[i];
        GameObject* part = GameObject::Create("Look" + std::to_string(i), g);
        // Parts are placed in world coordinates: with the piece at (2, 1) and an offset of (0.1,
        // 0), the part lands at (2.1, 1).
        part->transform().SetPosition({at.x + l.offset.x, at.y + l.offset.y, 0});
        part->transform().SetEulerZ(l.rotation);
        part->transform().SetLocalScale(l.scale);
        auto* r = part->AddComponent<SpriteRenderer>();
        r->sprite = l.sprite;
        r->color = l.color;
        r->sortingOrder = l.order + SortingOffset;
    }
    // Added after all parts and before activation, so it wakes with the sprites already in place.
    g->AddComponent<PocketAnimator>();
    g->SetActive(true);
    return g;
}

// Gives null once the copies are dropped, or when no copy has that name.
GameObject* ReplayControl::Copy(const std::string& id) const {
    GameObject* root = _copies.get();
    Transform* t = root ? root->transform().Find(id) : nullptr;
    return t ? t->gameObject() : nullptr;
}

// Moves the copy to the recorded point, then lets the animator carry it to the closest pocket
// centre. A missing or inactive copy is left alone.
void ReplayControl::Fall(GameObject* copy, Vector2 at) {
    if (!copy || !copy->activeSelf()) return;
    copy->transform().SetPosition({at.x, at.y, 0});
    if (auto* anim = copy->GetComponent<PocketAnimator>()) {
        // Stretches the fall to match the replay: 0.35 s at normal speed, 0.7 s at half speed. It
        // is set before Pocket starts the animation.
        anim->duration = kFallSeconds / _speed;
        anim->Pocket(NearestPocket(at));
    }
}

// Only the root is destroyed, since every copy was created beneath it. Both references are cleared
// at once, so Copy finds nothing from here on.
void ReplayControl::DropCopies() {
    if (GameObject* g = _copies.get()) GameObject::Destroy(g);
    _copies = nullptr;
    _strikerCopy = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The panel

void ReplayControl::ShowPanel() {
    // Any speed below normal is labelled as half speed.
    if (Text* t = titleText.get())
        t->text = _speed < NormalSpeed ? "Replay · half speed" : "Replay · normal speed";
    if (Text* t = pocketText.get()) t->text = PocketOrderText();
    SetShown(panel.get(), true);
}

ReplayControl* ReplayControl::Create(GameObject* hud, const BoardParts& board) {
    GameObject* host = GameObject::Create("ReplayControl", hud);
    // The host stays inactive until every field is assigned, so Start finds the buttons and panel
    // it has to bind.
    host->SetActive(false);
    auto* rc = host->AddComponent<ReplayControl>();
    for (GameObject* p : board.pieces) rc->pieces.emplace_back(p);
    rc->striker = board.striker;
    rc->boardSprite = board.boardSprite;

    // Bottom left, across the slider from the chat button.
    Button* open = UIFactory::CreateButton(hud, "ReplayButton", "", ButtonStyle::Secondary, {130, 130});
    UIKit::Put(open, {0, 0}, {40, 150}, {130, 130});
    UIKit::Label(open->gameObject(), "Icon", "↺", 84, {0, 6}, {120, 120}, TextAnchor::MiddleCenter,
                 UIStyle::TextPrimary, true);
    rc->replayButton = open;

    // A clear layer over the whole screen keeps the board's striker out of reach while open.
    Image* shade = UIFactory::CreatePanel(hud, "ShotReplay", Color{0, 0, 0, 0}, 0);
    shade->GetComponent<RectTransform>()->Stretch();
    GameObject* root = shade->gameObject();
    // Over the player cards, which have nothing to say during a replay: the board stays whole.
    Image* card = UIFactory::CreatePanel(root, "Card", UIStyle::Panel, 40);
    UIKit::Put(card, {0.5f, 1}, {0, -170}, {1040, 400});
    card->shadowColor = UIStyle::Shadow;
    card->outlineWidth = 3;
    card->outlineColor = {1, 1, 1, 0.10f};
    GameObject* c = card->gameObject();
    rc->titleText = UIKit::Label(c, "Title", "Replay", 50, {0, 130}, {960, 70}, TextAnchor::MiddleCenter,
                                 UIStyle::Accent, true);
    rc->pocketText = UIKit::Label(c, "PocketOrder", "", 40, {0, 50}, {960, 60}, TextAnchor::MiddleCenter,
                                  UIStyle::TextPrimary);
    rc->normalButton =
        UIKit::PlacedButton(c, "Normal", "Normal", ButtonStyle::Primary, {-330, -95}, {310, 130});
    rc->halfButton =
        UIKit::PlacedButton(c, "Half", "Half speed", ButtonStyle::Secondary, {0, -95}, {310, 130});
    rc->closeButton =
        UIKit::PlacedButton(c, "Close", "Close", ButtonStyle::Secondary, {330, -95}, {310, 130});
    // Keeps each label on one line and lets the text shrink to fit the button.
    for (Button* b : {rc->normalButton.get(), rc->halfButton.get(), rc->closeButton.get()})
        if (Transform* l = b->transform().Find("Label"))
            if (auto* t = l->gameObject()->GetComponent<Text>()) t->wrap = false, t->bestFit = true;
    root->SetActive(false);
    rc->panel = root;
    host->SetActive(true);
    return rc;
}

}  // namespace carrom
