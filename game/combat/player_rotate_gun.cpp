/*
 * Carries a player's aim from input to gun and front sight, and runs the reload timer.
 * WeaponAutoRotate stores the aim in rotZ, rotateGun and end_positionFS; WeaponRotate then eases
 * the gun and sight toward them and leaves the resulting direction in v2Gun. PlayerFilp reads rotZ
 * before it is renewed, so the body follows the aim one step late. WeaponReloadAmmo only starts a
 * reload; ReloadAmmoUpdate has to keep running to finish it.
 */
#include "game/combat/player_rotate_gun.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera_view.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/acts_here.h"
#include "game/combat/buff_handler.h"
#include "game/combat/entity.h"
#include "game/combat/entity_command.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/modified_stats_handler.h"
#include "game/combat/player_move_controller.h"
#include "game/core/audio_manager.h"
#include "game/core/camera_manager.h"
#include "game/core/input_control_manager.h"
#include "game/core/player_input_control.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr float kEnemyQueryInterval = 0.5f;
constexpr float kAutoAimDistance = 25;

float Degrees(float radians) { return radians * engine::kRadToDeg; }

// The short way round, as a rotation blend takes it.
float LerpAngle(float from, float to, float t) { return from + std::remainder(to - from, 360.0f) * t; }

// A missing child gives an empty handle, so users test Get() before each use.
engine::Handle<GameObject> ChildHandle(const GameObject& root, const std::string& path) {
  const GameObject* child = root.FindChild(path);
  return child ? child->handle() : engine::Handle<GameObject>{};
}

// Null without an Entity; callers then fall back to a visible gun, action speed 1 and ammo time 0.
const EntityStats* FinalStats(const GameObject& object) {
  const auto* entity = object.TryGet<Entity>();
  return entity ? &entity->groupStats.entityStats : nullptr;
}

Vec2 ActionVector(PlayerAction action) {
  const PlayerInputControl* controls = InputControlManager::GetInputControls();
  return controls ? controls->action(action).ReadVector() : Vec2{};
}

}  // namespace

// Children are looked up once, so changing `path` afterwards has no effect on the gun handle.
void PlayerRotateGun::Start() {
  const GameObject& self = gameObject();
  gunPointObj = ChildHandle(self, path);
  auraObj = ChildHandle(self, "View Container/Sprite Aura");
  centralPointObj = ChildHandle(self, "View Container/Point/Central Point");
  FrontSightPointObj = ChildHandle(self, "View Container/Point/Central Point/Front Sight Point");
  if (GameObject* sight = UIManager::GetFrontSight()) frontSightObj = sight->handle();
}

// The query refreshes the target only twice a second, so it can vanish in between and is checked
// again at each use.
GameObject* PlayerRotateGun::LiveTarget() const {
  GameObject* target = targetEnemy.Get();
  return target && target->activeInHierarchy() ? target : nullptr;
}

void PlayerRotateGun::FixedUpdate() {
  // Leaving here also skips the countdown, so a running reload pauses in UI mode.
  if (!ActsHere(gameObject()) || UIManager::GetIsUIMode()) return;
  const EntityStats* stats = FinalStats(gameObject());
  // The gun is hidden while weapons are blocked; aim, sight and reload go on.
  if (GameObject* gun = gunPointObj.Get()) {
    // Zero scale hides the gun but leaves its object active, and WeaponRotate goes on turning it.
    const float s = stats && stats->noWeapon > 0 ? 0.0f : 1.0f;
    gun->transform().localScale = {s, s, s};
  }
  PlayerFilp();
  WeaponAutoRotate();
  WeaponRotate();
  ReloadAmmoUpdate();
  GetTargetEnemy();
}

void PlayerRotateGun::PlayerFilp() {
  Vec3& scale = gameObject().transform().localScale;
  // Takes off the half turn that WeaponAutoRotate adds when facing left: an aim of 135 stored as
  // 315 reads as 135 again.
  const float theta = rotZ - (scale.x < 0 ? offsetFilp : 0);
  float a = 0;
  if (InputControlManager::GetControlType() == ControlType::Keyboard) {
    a = theta;
    // Makes the sign mean the side: -45 (down right) becomes 45, 135 (up left) becomes -135, and
    // -135 is already negative. The first flip gives a value below 90, so the second cannot undo
    // it.
    if (-90 < a && a < 0) a = -a;
    if (90 <= a && a <= 180) a = -a;
  } else {
    a = -theta;  // clockwise from straight up
  }
  // Zero names no side, so the current facing stays.
  if (a == 0) return;
  const float facing = a > 0 ? 1.0f : -1.0f;
  scale = {facing, 1, 1};
  // The opposite sign cancels the body's mirroring: the two x scales multiply to -1 on either
  // side, so the aura does not flip.
  if (GameObject* aura = auraObj.Get()) aura->transform().localScale = {-facing, 1, 1};
}

void PlayerRotateGun::WeaponAutoRotate() {
  const GameObject& self = gameObject();
  const Vec2 p = self.Position().xy();
  const bool facingLeft = self.transform().localScale.x < 0;
  const ControlType type = InputControlManager::GetControlType();
  if (type == ControlType::Keyboard) {
    const engine::render::MainCamera* camera = CameraManager::GetMainCamera();
    if (!camera) return;
    const Vec2 mouse = engine::render::SteadyView(*camera).ScreenToWorldPoint(ActionVector(PlayerAction::Differnce));
    const Vec2 d = mouse - p;
    rotZ = Degrees(std::atan2(d.y, d.x)) + (facingLeft ? 180.0f : 0.0f);
    rotateGun = {0, 0, rotZ};
    const GameObject* gun = gunPointObj.Get();
    const Vec2 from = gun ? gun->Position().xy() : p;
    // The mouse offset is measured from the body but applied from the gun, keeping the aim
    // parallel. Body (0,0), gun (0,1) and mouse (4,0) put the goal at (4,1).
    end_positionFS = {from.x + d.x, from.y + d.y, 10};
    return;
  }
  const Vec2 stick = ActionVector(PlayerAction::Rotate);
  // Swapped arguments measure from straight up, and the minus makes it counter-clockwise: right
  // gives -90, left 90. One axis must reach 0.5, so (0.4, 0.4) does not count.
  const float stickAngle = -Degrees(std::atan2(stick.x, stick.y));
  if (stickAngle != 0 && (std::abs(stick.x) >= 0.5f || std::abs(stick.y) >= 0.5f)) {
    rotZ = stickAngle;
  } else if (const GameObject* target = type == ControlType::Joystick ? LiveTarget() : nullptr) {
    const Vec2 e = target->Position().xy();
    // No zero test here, so a target straight above is aimed at normally.
    rotZ = -Degrees(std::atan2(e.x - p.x, e.y - p.y));
  } else {
    // A stick held straight up reads 0, the same as no input: the aim stays.
    const Vec2 move = ActionVector(PlayerAction::Move);
    const float moveAngle = -Degrees(std::atan2(move.x, move.y));
    // Returning before GamepadFSRotate keeps the old gun angle and sight goal as well.
    if (moveAngle == 0) return;
    rotZ = moveAngle;
  }
  if (facingLeft) rotZ += 180;
  GamepadFSRotate(0);
}

void PlayerRotateGun::GamepadFSRotate(float offsetRotation) {
  // With its default of 90, offsetGamepad turns the from-up angle into the from-right angle the
  // mouse branch uses: stick right is -90 + 90 = 0.
  rotateGun = {0, 0, rotZ + offsetRotation + offsetGamepad};
  // Turn the central point first: the front-sight point is its child, and its position is read
  // next.
  if (GameObject* central = centralPointObj.Get()) central->SetRotation(rotateGun.z);
  if (const GameObject* point = FrontSightPointObj.Get()) {
    const Vec3 at = point->Position();
    end_positionFS = {at.x, at.y, 10};
  }
}

void PlayerRotateGun::WeaponRotate() {
  const float dt = world().time().fixedDeltaTime;
  rotateFS += 40 * dt;
  // At 40 degrees per second the sight completes a turn about every 9 s.
  if (rotateFS >= 360) rotateFS = 0;
  GameObject* sight = frontSightObj.Get();
  if (sight) sight->transform().localRotation = rotateFS;

  GameObject* gun = gunPointObj.Get();
  const EntityStats* stats = FinalStats(gameObject());
  const float actionSpeed = stats ? stats->actionSpeed : 1.0f;
  if (gun) {
    // With isCancelRotate set, the blend starts from the stored raw_rotate instead of the gun's
    // present angle. The flag is cleared below, so it lasts one step.
    if (!isCancelRotate) raw_rotate = gun->Rotation();
    lookat_rotate = rotateGun.z;
    // The cap at 1 stops a high action speed from swinging past the aim. From 350 to 10 at 0.3 * 2
    // = 0.6, the short way is 20, giving 362.
    gun->SetRotation(LerpAngle(raw_rotate, lookat_rotate, std::min(lerpGun * actionSpeed, 1.0f)));
  }
  isCancelRotate = false;

  const engine::render::MainCamera* camera = CameraManager::GetMainCamera();
  // Without a sight or camera the gun has still turned, but v2Gun keeps its last value.
  if (!sight || !camera) return;
  const engine::render::Camera view = engine::render::SteadyView(*camera);
  const Vec2 start = view.ScreenToWorldPoint(sight->Position().xy());
  start_positionFS = {start.x, start.y, 10};
  // The sight eases in world units and is then placed at that point's screen position.
  const float k = std::clamp(frontSightSpeed, 0.0f, 1.0f);
  // The factor is a share per physics step, not a speed: at 0.4, a gap of 10 shrinks to 6, then
  // 3.6.
  const Vec2 eased = start + (end_positionFS.xy() - start) * k;
  const Vec2 screen = view.WorldToScreenPoint(eased);
  sight->SetPosition({screen.x, screen.y, 0});
  const Vec2 toSight = eased - (gun ? gun->Position().xy() : gameObject().Position().xy());
  const float length = std::sqrt(toSight.SqrLength());
  // Avoids dividing by a near-zero length; v2Gun is then the zero vector, so users must not assume
  // unit length.
  v2Gun = length < 0.00001f ? Vec2{} : toSight / length;
}

void PlayerRotateGun::WeaponReloadAmmo() {
  auto* entity = gameObject().TryGet<Entity>();
  if (entity && !entity->reloadAmmoAudio.empty())
    if (auto* audio = AudioManager::instance())
      audio->CreateAudio(gameObject().Position(), audio->FindSEAduio(entity->reloadAmmoAudio));
  const EntityStats* stats = FinalStats(gameObject());
  // The 0.1 floor keeps the timer positive, so the next update counts down instead of ending the
  // reload at once.
  reloadAmmoTimer = std::max(0.1f, stats ? stats->ammoTime : 0.0f);
  if (auto* modifiers = gameObject().TryGet<ModifiedStatsHandler>()) {
    if (EntityStatsManager::GetModifiedStatsData(kReloadModifier)) {
      modifiers->AddModifiedStatsById(kReloadModifier);
    } else {
      engine::LogWarning("[Combat] the reload modifier \"{}\" is missing: {} reloads without it", kReloadModifier,
                         gameObject().Path());
    }
  }
  // Hooks run last, when the timer is already set and the modifier step is done.
  if (auto* buffs = gameObject().TryGet<BuffHandler>()) buffs->RunHook(BuffHook::OnReloadAmmo, nullptr);
}

void PlayerRotateGun::ReloadAmmoUpdate() {
  const EntityStats* stats = FinalStats(gameObject());
  // Above 0 the reload runs, from 0 down to just above -1 it has finished, and at -1 it is idle.
  // The timer's initial 0 counts as finished, so the first update fills the ammo.
  if (reloadAmmoTimer <= 0 && reloadAmmoTimer > -1) {
    reloadAmmoTimer = -1;
    if (auto* entity = gameObject().TryGet<Entity>()) entity->groupStats.currentStats.ammo = entity->groupStats.entityStats.maxAmmo;
    if (auto* modifiers = gameObject().TryGet<ModifiedStatsHandler>())
      modifiers->RemoveModifiedStats(modifiers->FindModifiedStats(kReloadModifier));
    return;
  }
  if (reloadAmmoTimer <= -1) return;
  reloadAmmoTimer -= world().time().fixedDeltaTime;
  // With ammoTime 2 and 0.5 s left the gauge shows 0.75. ammoTime is read anew each step, so a
  // change during a reload moves the gauge but not the timer.
  if (GameObject* sight = frontSightObj.Get())
    if (GameObject* filled = sight->FindChild("FrontSight Filled"))
      if (auto* gauge = filled->TryGet<engine::render::SpriteRenderer>())
        gauge->fillAmount = 1 - reloadAmmoTimer / std::max(0.01f, stats ? stats->ammoTime : 0.0f);
}

void PlayerRotateGun::GetTargetEnemy() {
  updateEnemyTimer -= world().time().fixedDeltaTime;
  // The timer starts at 0, so the first step already queries. In FixedUpdate this runs after
  // aiming, so a new target is used from the next step.
  if (updateEnemyTimer >= 0) return;
  updateEnemyTimer = kEnemyQueryInterval;
  targetEnemy = EntityCommand::GetNearEnemyTarget(gameObject().handle(), FactionsType::Hostile, kAutoAimDistance);
}

}  // namespace game
