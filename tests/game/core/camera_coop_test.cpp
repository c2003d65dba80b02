// A camera impulse raised by one client of a room, over the real room server on loopback.
#include <gtest/gtest.h>

#include "engine/render/camera_impulse_source.h"
#include "game/core/broadcast_sinks.h"
#include "game/core/camera_manager.h"
#include "tests/game/core/core_world.h"
#include "tests/server/net_test_support.h"

using namespace engine;
using namespace game;
using game_testing::WorldThread;

namespace {

// Counts the impulses still active on the current world's trace camera, so that camera has to
// exist before this is called.
std::size_t Impulses() {
  return CameraManager::GetTraceCamera()->Get<render::CameraImpulseSource>().activeCount();
}

TEST(CameraCoop, AnImpulseIsFeltOnlyWithinItsRadius) {
  testing_support::TempAssets assets;
  game_testing::WriteCoreTemplates(assets);
  roomservice::testing::ServerThread server;
  WorldThread host(assets.root()), guest(assets.root());
  const std::uint16_t port = server.port();
  for (WorldThread* w : {&host, &guest}) {
    w->Do([port](World& world) {
      world.CreateObject("CameraManager").AddComponent<CameraManager>();
      NetworkManager::StartOfflineMode();
      auto* m = NetworkManager::instance();
      m->settings.chinaHost = "127.0.0.1";
      m->settings.port = port;
      NetworkManager::ConnectToChina();
    });
    // Being in the lobby is not enough: the impulse receiver must be set as well, or an impulse
    // could arrive with nothing to play it.
    w->TickUntil([](World& world) {
      return NetworkManager::GetNetworkStatus() == NetworkStatus::Lobby && BroadcastSinks::Of(world).cameraImpulse;
    }, "in the lobby with the camera started");
  }
  host.Do([](World&) { NetworkManager::JoinRoom("shake", "", true); });
  host.TickUntil([](World&) { return NetworkManager::GetNetworkStatus() == NetworkStatus::Room; }, "host in room");
  guest.TickUntil([](World&) { return NetworkManager::GetRooms()->count("shake") == 1; }, "room listed");
  guest.Do([](World&) { NetworkManager::JoinRoom("shake", "", false); });
  // Each side waits for a count of 1, the other client's character, so both are present before
  // anything is raised.
  guest.TickUntil([](World&) { return NetworkManager::GetPlayers().size() == 1; }, "host's character on the guest");
  host.TickUntil([](World&) { return NetworkManager::GetPlayers().size() == 1; }, "guest's character on the host");

  // The guest stands 50 units off; the host shakes 5 around itself, then 100 around itself.
  guest.Do([](World&) {
    // The 50 units lie between the two radii used below: outside 5 and inside 100.
    GameObject* mine = NetworkManager::GetMinePlayer();
    mine->SetPosition(mine->Position() + Vec3{50, 0, 0});
  });
  host.Do([](World&) {
    const Vec3 at = NetworkManager::GetMinePlayer()->Position();
    // Both impulses start at the same point and differ in radius and shape, 2 against 3, so the
    // shape tells which one arrived. Their time of 5 keeps them active while they are counted.
    NetworkManager::SyncCreateCameraImpulse(at, 5, 2, 5, 1, {0, 1, 0});
    NetworkManager::SyncCreateCameraImpulse(at, 100, 3, 5, 1, {0, 1, 0});
  });
  EXPECT_TRUE(host.TickUntil([](World&) { return Impulses() == 2; }, "both felt by the host"));
  // Waits for at least one, not exactly one, so a wrongly felt second impulse does not stall the
  // wait. The extra ticks give a late one time to arrive before the exact count is checked.
  EXPECT_TRUE(guest.TickUntil([](World&) { return Impulses() >= 1; }, "the wide one felt by the guest"));
  guest.TickFor(50);
  guest.Do([](World&) {
    EXPECT_EQ(Impulses(), 1u) << "the narrow one is not felt 50 units away";
    // The count alone could be met by the wrong impulse; the shape ties it to the wide one.
    EXPECT_EQ(CameraManager::GetTraceCamera()->Get<render::CameraImpulseSource>().definition.shape,
              render::ImpulseShape::DecayingShake);
  });
}

}  // namespace
