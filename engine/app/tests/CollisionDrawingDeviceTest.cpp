// The collision world's debug drawing in a running application: with
// "gem:cds:show" at 1 every kind of shape and the tree's boxes are drawn
// offscreen, in their colours, without a GL error.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/EngineRun.h"
#include "engine/app/GEMApplication.h"
#include "engine/app/PrepareSettings.h"
#include "engine/runtime/console/VariableRegistry.h"
#include "engine/scene/cds/CDSWorld.h"
#include "engine/scene/core/SceneNode.h"
#include "platform/tests/support/TempFolder.h"

namespace {

// Points the settings and user folder at a temporary folder and runs the test inside it. TearDown
// undoes the collision world singleton and the static draw flag so later tests do not inherit
// them.
class CollisionDrawingDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved so that TearDown can change back to it after the temporary folder is gone; SetUp fails
    // if the path does not fit in 4096 bytes.
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    const std::string& folder = folder_.Path();
    ASSERT_FALSE(folder.empty());
    setenv("VYRE_REGISTRY", (folder + "/registry.reg").c_str(), 1);
    setenv("VYRE_USER_DIR", (folder + "/user").c_str(), 1);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    PrepareSettings("Vyre");
  }
  void TearDown() override {
    // Init(0) and a zero sDrawBounds undo what FillWorld and the test set up.
    CCDSWorld::Instance().Init(0);
    CCDSNode::sDrawBounds = 0;
    ASSERT_EQ(chdir(previous_), 0);
  }

  // Removed once the test has left it.
  const platform::ScopedTempFolder folder_{"vyre-cds-drawing"};
  char previous_[4096] = {};
};

// Every kind of shape, 20 units in front of the engine camera.
void FillWorld(CSCNNode& place) {
  CCDSWorld& world = CCDSWorld::Instance();
  ASSERT_TRUE(world.Init(16));
  place.SetPosition(0, 20, 130);  // the engine camera stands at (0, 20, 150)
  place.RebuildMatrix();
  Capsule capsule;
  capsule.A = Vector3(-8, 4, 0);
  capsule.B = Vector3(-4, 6, 0);
  capsule.radius = 1;
  Cylinder cylinder;
  cylinder.A = Vector3(4, 4, 0);
  cylinder.B = Vector3(8, 6, 0);
  cylinder.radius = 1;
  // Each create call returns the object's slot, and a negative slot fails the test. The mesh is
  // last, so slots[4] finds it.
  const int slots[] = {
      world.CreateSphereObject(BoundingSphere(Vector3(-6, -4, 0), 2)),
      world.CreateBoxObject(CCDSShape(Vector3(-2, -2, -2), Vector3(2, 2, 2))),
      world.CreateCapsuleObject(capsule),
      world.CreateCylinderObject(cylinder),
      world.CreateMeshObject(),
  };
  for (int slot : slots) {
    ASSERT_GE(slot, 0);
    // Every object hangs on the caller's node, so that node must outlive the run.
    world.GetObject(slot)->node = &place;
  }
  CCDSObject* mesh = world.GetObject(slots[4]);
  // The triangle goes in before EndMesh, and Update runs only after all five objects are placed.
  mesh->AddTriangle(Vector3(4, -6, 0), Vector3(8, -6, 0), Vector3(6, -2, 0), 0);
  mesh->EndMesh();
  world.Update();
}

TEST_F(CollisionDrawingDevice, ShownCollisionObjectsAreDrawnWithoutAGLError) {
  CSCNNode place;
  FillWorld(place);
  // Turns on drawing of the tree's boxes for the whole run; the shapes wait for the console
  // variable.
  CCDSNode::sDrawBounds = 1;

  std::vector<uint8_t> pixels(800 * 600 * 4);
  EngineRunOptions options;
  options.application = std::make_unique<CGEMApplication>();
  CGEMApplication& application = *options.application;
  // Nothing else red or yellow on screen.
  application.options.axesMask = 0;
  application.options.groundPlane = 0;
  application.options.showLogos = 0;
  GLenum firstError = GL_NO_ERROR;
  int drawnFrames = 0;
  options.drawFrame = [&] {
    const GLenum error = glGetError();
    // Only the first error of any frame is kept, so a later clean frame cannot hide it.
    if (firstError == GL_NO_ERROR) firstError = error;
    ++drawnFrames;
  };
  bool closed = false;
  options.pollEvent = [&](platform::Event* event) {
    // This repeats on every poll while the frame count is 2; a missing variable is skipped here
    // and then caught by the yellow count.
    if (application.GetFrameCount() == 2) {
      CConsoleVariable* show = CVariableRegistry::Get()->Find("gem:cds:show");
      if (show != nullptr) show->FromString("1");
    }
    // Drains errors raised outside drawing, so drawFrame's check sees only those raised since this
    // poll.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The read happens only once, at frame 14, well after the variable was switched on.
    if (closed || application.GetFrameCount() != 14) return false;
    closed = true;
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    event->type = platform::EventType::WindowClose;
    return true;
  };
  EXPECT_EQ(EngineRun(std::move(options)), 0);

  EXPECT_GT(drawnFrames, 10);
  EXPECT_EQ(firstError, static_cast<GLenum>(GL_NO_ERROR));
  int red = 0;
  int yellow = 0;
  // Four bytes per pixel. A pixel counts as red or yellow only by its green byte (below 60 or
  // above 200), so no pixel counts twice.
  for (size_t i = 0; i < pixels.size(); i += 4) {
    const uint8_t r = pixels[i];
    const uint8_t g = pixels[i + 1];
    const uint8_t b = pixels[i + 2];
    red += r > 200 && g < 60 && b < 60 ? 1 : 0;
    yellow += r > 200 && g > 200 && b < 60 ? 1 : 0;
  }
  EXPECT_GT(red, 100) << "the objects' world boxes";
  EXPECT_GT(yellow, 100) << "the shapes, in view";
}

}  // namespace
