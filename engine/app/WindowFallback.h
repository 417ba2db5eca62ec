#pragma once
// What became of the window asked for, told to the player and kept in the
// settings: a size no window can have gives the default window, whose
// settings replace it (said again once the exit's save has written them);
// a window made smaller to fit on the screen keeps the chosen size in the
// settings; the player's own Yes at the box of a refused full screen stores
// the window (a Yes taken for them, the box unseen, serves the run only).

#include "engine/runtime/display/Display.h"

class CSettings;

class WindowFallback {
 public:
  // The smallest window the game is played in: below it the menus cannot be read.
  static constexpr int kSmallestWidth = 320;
  static constexpr int kSmallestHeight = 240;

  explicit WindowFallback(CSettings& settings) : settings_(settings) {}

  // True for a size a window of the game can have.
  static bool IsPlayableSize(int width, int height);

  // Opens the run's first window as the settings hold it. A stored size that
  // is not playable, or one the display refuses, gives the default window;
  // what became of the window is told as TakeDisplayReports tells it. False
  // when no window could be made (a message box said why); the settings
  // then stay as they were.
  bool OpenFirstWindow(CDisplay& display);

  // After a window was made (with the size and full screen from the stored
  // settings, or chosen during play): tells what the display reports of it,
  // as Report and ReportFit do (the same fit once a run), and stores the
  // window the player took at the box of a refused full screen.
  void TakeDisplayReports(CDisplay& display, bool fromStoredSettings);

  // Says on the terminal which window could not be made and why, naming
  // (when the window came from the stored settings) each setting with the
  // file that gave it, and the window played in instead; then the settings
  // hold the default window and are marked modified, so the exit's save
  // mends them for the next start.
  void Report(const CDisplay::RefusedWindow& refused, bool fromStoredSettings,
              int windowWidth = CDisplay::kDefaultWidth, int windowHeight = CDisplay::kDefaultHeight);

  // Says on the terminal that the window was made smaller to fit on the
  // screen, against which part of it, and that the chosen size stays.
  static void ReportFit(const CDisplay::FittedWindow& fitted);

  // After the exit's save, with whether it wrote the ini file: when it holds
  // a window reported here, the terminal says which values the next start
  // reads and where. A save that failed, or a run that saves nothing, adds
  // nothing: its own line (if any) says why.
  void ReportSave(bool iniWritten);

 private:
  CSettings& settings_;
  // A window was reported and the settings holding the default one are not saved yet.
  bool unsaved_ = false;
  // The last fit told on the terminal.
  CDisplay::FittedWindow lastFit_;
};
