// Loading a skin script of 1,000, 20,000 and 100,000 comment lines from its package, beside
// reading the same text from a plain file and cutting it into lines in the same run, and one of as
// many buttons: lines per second that stay level from size to size show a load that grows with
// the script, not faster.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <zip.h>

#include <map>
#include <memory>
#include <string>

#include "skin/elements/skin.h"
#include "skin/script/skin_package.h"
#include "skin/script/skin_script.h"
#include "testing/test_device.h"

namespace {

std::string CommentScript(int lines) {
  std::string script;
  for (int i = 0; i < lines; ++i) script += "' comment line " + std::to_string(i) + " of the skin script\r\n";
  return script;
}

// A button a line, each adding an element to the skin.
std::string ButtonScript(int lines) {
  std::string script;
  for (int i = 0; i < lines; ++i) script += "BUTTON B" + std::to_string(i) + ",1,1,RECT[0;0;16;16],0,0,16,16,0,0,0,0\r\n";
  return script;
}

// "\<name><extension>" on the device. Appended in place: g++ 12 at -O3 misreads the bounds of a
// joined temporary's inline buffer.
std::u16string DeviceFile(const std::string& name, std::u16string_view extension) {
  std::u16string path = u"\\";
  path.append(name.begin(), name.end()).append(extension);
  return path;
}

struct ScriptScene {
  zb::testing::TestDevice device;
  HWND window = nullptr;
  std::map<int, std::u16string> packages, texts, buttons;

  ScriptScene() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ScriptBench";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, u"ScriptBench", u"", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  }
  ~ScriptScene() { DestroyWindow(window); }

  // A package "\<name>.zsz" holding `script` as script.txt; its device path.
  std::u16string Package(const std::string& name, const std::string& script) {
    int error = 0;
    zip_t* z = zip_open(device.Host(name + ".zsz").string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_file_add(z, "script.txt", zip_source_buffer(z, script.data(), script.size(), 0), ZIP_FL_ENC_UTF_8);
    zip_close(z);
    return DeviceFile(name, u".zsz");
  }

  void MakeButtons(int lines) {
    if (!buttons.count(lines)) buttons[lines] = Package("buttons" + std::to_string(lines), ButtonScript(lines));
  }

  // "\<lines>.zsz" holding script.txt, and the same text as "\<lines>.txt".
  void Make(int lines) {
    if (packages.count(lines)) return;
    const std::string script = CommentScript(lines);
    const std::string name = std::to_string(lines);
    Package(name, script);
    HANDLE file = CreateFileW(DeviceFile(name, u".txt").c_str(), GENERIC_WRITE, 0,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, script.data(), static_cast<DWORD>(script.size()), &written, nullptr);
    CloseHandle(file);
    packages[lines] = DeviceFile(name, u".zsz");
    texts[lines] = DeviceFile(name, u".txt");
  }
};

ScriptScene& Scene() {
  static ScriptScene scene;
  return scene;
}

void BM_SkinScriptLoad(benchmark::State& s) {
  ScriptScene& scene = Scene();
  const int lines = static_cast<int>(s.range(0));
  scene.Make(lines);
  for (auto _ : s) {
    CSkin skin(scene.window);
    benchmark::DoNotOptimize(skin.LoadScript(scene.packages[lines].c_str(), u"script.txt"));
  }
  s.SetItemsProcessed(s.iterations() * lines);
  s.SetLabel("lines/s: the script loaded from its package");
}

// The peer: the same text read from a plain file and cut into its lines, nothing dispatched.
void BM_SkinTextLinesOnly(benchmark::State& s) {
  ScriptScene& scene = Scene();
  const int lines = static_cast<int>(s.range(0));
  scene.Make(lines);
  for (auto _ : s) benchmark::DoNotOptimize(SplitSkinLines(ReadSkinText(scene.texts[lines].c_str())).size());
  s.SetItemsProcessed(s.iterations() * lines);
  s.SetLabel("lines/s: the text read and split");
}

// Every line an element: the element list grows as the script is read.
void BM_SkinElementsLoad(benchmark::State& s) {
  ScriptScene& scene = Scene();
  const int lines = static_cast<int>(s.range(0));
  scene.MakeButtons(lines);
  for (auto _ : s) {
    CSkin skin(scene.window);
    benchmark::DoNotOptimize(skin.LoadScript(scene.buttons[lines].c_str(), u"script.txt"));
  }
  s.SetItemsProcessed(s.iterations() * lines);
  s.SetLabel("elements/s: a button a line");
}

// Wall-clock time: a loader that waits between lines must show it.
BENCHMARK(BM_SkinScriptLoad)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkinTextLinesOnly)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkinElementsLoad)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
