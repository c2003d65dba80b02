#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace game {

class PlayerInputControl;

/// Aims a player character, once per physics step, on its owner only and never in UI mode:
/// turns the body left or right from the previous aim, aims by the mouse (keyboard) or the
/// right stick (with the nearest hostile on touch and the movement stick as fallbacks), turns
/// the gun toward the aim, eases the on-screen front sight toward the aimed point and counts a
/// running reload down, filling the sight's gauge. Angles in degrees.
class PlayerRotateGun : public engine::Component {
 public:
  /// The reload modifier: "noFire" while a reload runs.
  static constexpr const char* kReloadModifier = "换弹时间";

  float rotateFS = 0;
  float rotZ = 0;
  engine::Vec3 end_positionFS;
  engine::Vec3 start_positionFS;
  engine::Vec3 rotateGun;
  float delayRaw_rotate = 0;
  float raw_rotate = 0;
  float lookat_rotate = 0;
  engine::Vec2 v2Gun;
  float offsetMouse = 90;
  float offsetGamepad = 90;
  float offsetFilp = 180;
  bool isCancelRotate = false;
  engine::Handle<engine::GameObject> gunPointObj;
  engine::Handle<engine::GameObject> auraObj;
  engine::Handle<engine::GameObject> centralPointObj;
  engine::Handle<engine::GameObject> FrontSightPointObj;
  engine::Handle<engine::GameObject> frontSightObj;
  /// The auto-aim target; a parked or destroyed one reads as none.
  engine::Handle<engine::GameObject> targetEnemy;
  std::string path = "View Container/Gun Point";
  float frontSightSpeed = 0.4f;
  float lerpGun = 0.3f;
  /// Seconds left of a running reload; -1 when idle.
  float reloadAmmoTimer = 0;
  float updateEnemyTimer = 0;

  void Start() override;
  void FixedUpdate() override;

  /// Starts or restarts a reload: the reload sound for everyone, the timer at
  /// max(0.1, ammoTime), the reload modifier, and the buffs' reload hooks.
  void WeaponReloadAmmo();
  /// Ends a finished reload (ammo full, modifier gone) or counts a running one down.
  void ReloadAmmoUpdate();
  /// The aim of this step from the device of the control type.
  void WeaponAutoRotate();
  /// The auto-aim query, every 0.5 s: the nearest hostile within 25.
  void GetTargetEnemy();
  /// Faces the body by the previous step's aim.
  void PlayerFilp();
  /// Stick aim: the gun's target angle, the central point turned to it and the sight's goal at
  /// the front-sight point.
  void GamepadFSRotate(float offsetRotation);

 private:
  void WeaponRotate();
  /// The auto-aim target when it is still there and active.
  engine::GameObject* LiveTarget() const;
};

}  // namespace game
