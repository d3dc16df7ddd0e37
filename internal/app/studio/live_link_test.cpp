// The live link of two headless applications: waiting, connecting, a refused handshake, a taken
// port and the profile switch taking the other end.
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/studio/follow_fixture_test.hpp"
#include "link/test_fixture.hpp"

namespace quev::app::studio {
namespace {

using testing::FreeAddr;
using testing::WaitUntil;

class LiveLink : public testing::FollowTest {};

TEST_F(LiveLink, TheTeachSideWaitsQuietlyThenConnects) {
  const std::string addr = FreeAddr();
  auto& p = Teach(addr);
  ASSERT_TRUE(TickUntil([&] { return p.liveSt.err.has_value(); }));  // a dial has failed
  std::string shown = Section();
  EXPECT_NE(shown.find("Waiting for the camera studio (" + addr + ") ..."), std::string::npos) << shown;
  EXPECT_EQ(shown.find(p.liveSt.err->Message()), std::string::npos) << shown;

  Serve(addr);
  ASSERT_TRUE(TickUntil([&] { return p.liveSt.connected; }));
  shown = Section();
  EXPECT_NE(shown.find("Connected: quev-camera-studio 1 (PID " + std::to_string(::getpid()) + "), " + addr),
            std::string::npos)
      << shown;
  EXPECT_TRUE(WaitUntil([&] { return servers[0]->Peers().size() == 1; }));
  EXPECT_EQ(servers[0]->Peers()[0].App, "quev-teach 1");
}

TEST_F(LiveLink, ARefusedHandshakeIsShownBelowTheWaitingLine) {
  link::testing::FakeStudio fake([](link::BufferedReader&, link::Socket& s) {
    link::Hello h = link::testing::StudioHello();
    h.Protocol = 2;
    (void)link::writeJSON(s, link::msgHello, 0, h);
  });
  auto& p = Teach(fake.Addr());
  ASSERT_TRUE(TickUntil([&] { return !waitingOnly(p.liveSt.err); }));
  const std::string shown = Section();
  EXPECT_NE(shown.find("Waiting for the camera studio"), std::string::npos);
  EXPECT_NE(shown.find(p.liveSt.err->Message()), std::string::npos) << shown;
}

TEST_F(LiveLink, ATakenPortLeavesTheStudioWithoutAServer) {
  link::Server& other = Serve();
  app = NewApp(std::nullopt, "", "light", "studio", Jobs::Mode::Synchronous);
  app->StartLive(other.Addr());
  ASSERT_TRUE(app->live);
  EXPECT_FALSE(app->live->srv);
  EXPECT_FALSE(app->live->cli);
  EXPECT_FALSE(app->live->listenErr.empty());
}

TEST_F(LiveLink, ASwitchTakesTheOtherEndAtTheSameAddress) {
  const std::string addr = FreeAddr();
  app = NewApp(std::nullopt, "", "light", "teach", Jobs::Mode::Synchronous);
  app->StartLive(addr);
  ASSERT_TRUE(app->live && app->live->cli);
  ASSERT_TRUE(app->SwitchProfile("studio"));
  ASSERT_TRUE(app->live && app->live->srv) << (app->live ? app->live->listenErr : "no link");
  const std::string session = app->live->srv->Session();
  auto peer = link::Client::Dial(addr, "peer", std::chrono::seconds(20));
  ASSERT_TRUE(peer) << peer.error().Message();
  EXPECT_EQ((*peer)->Peer().Session, session);
  (*peer)->Close();

  ASSERT_TRUE(app->SwitchProfile("teach"));
  ASSERT_TRUE(app->live && app->live->cli);
  link::Server& back = Serve(addr);  // the port is free again
  EXPECT_NE(back.Session(), session);
  EXPECT_TRUE(WaitUntil([&] { return back.Peers().size() == 1; }));
  EXPECT_TRUE(WaitUntil([&] { return app->live->cli->State().connected; }));
}

}  // namespace
}  // namespace quev::app::studio
