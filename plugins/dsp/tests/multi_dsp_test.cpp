// Multi-DSP loaded as the player loads it, from a program folder holding dsp_omnia and a library
// with a refused record: the chain takes what the player would accept and initialises what the
// player did not load, runs the enabled modules in chain order, promises the largest count, and
// writes back its "enable" string.
#include "multi_dsp_fixture.h"

#include <zbproc.h>

#include "plugins/dsp/pitch_adjust.h"

namespace zb::testing {
namespace {

class MultiDsp : public MultiDspFixture {
 protected:
  int RefusingCalls(bool quits) {
    HMODULE refusing = GetModuleHandleW(u"dsp_refusing.dll");
    if (!refusing) return -1;
    auto calls = ProcAs<int (*)(int)>(GetProcAddressW(refusing, u"RefusingCalls"));
    return calls(quits);
  }
};

TEST_F(MultiDsp, EnabledModulesRunInChainOrderAndTheCountIsTheLargestPromise) {
  Load(u"\\dsp_omnia.dll,3\\\\dsp_omnia.dll,2\\");
  kEchoSettings.Write(u"pitch", 50);
  modules_[3]->Init();
  const Samples in = Sine(500, 11520 * 2, 2, 44100, 12000);
  const Samples chained = RunModule(*multi_, in, 2, 44100, 11520);
  // Echo (index 2) comes before Pitch (3) in the chain whatever the string's order.
  modules_[2]->Init(), modules_[3]->Init();
  Samples expected = RunModule(*modules_[3], RunModule(*modules_[2], in, 2, 44100, 11520), 2, 44100, 23040);
  EXPECT_EQ(chained.size(), in.size() * 2);
  EXPECT_TRUE(chained == expected);
  modules_[2]->Init();
  const Samples reversed = RunModule(*modules_[2], RunModule(*modules_[3], in, 2, 44100, 11520), 2, 44100, 23040);
  EXPECT_FALSE(chained == reversed);
  EXPECT_EQ(multi_->GetMaxSamples(1000, multi_), 2000);
  kEchoSettings.Write(u"pitch", 200);
  modules_[3]->Init();
  EXPECT_EQ(multi_->GetMaxSamples(1000, multi_), 1000) << "the larger of n and n / 2";
}

TEST_F(MultiDsp, TheChainTakesWhatThePlayerWouldAcceptAndInitialisesWhatItLoaded) {
  Load(u"\\dsp_refusing.dll,0\\\\dsp_refusing.dll,2\\");
  EXPECT_EQ(RefusingCalls(false), 1) << "the chain loaded it and ran its Init once";
  Samples block{10, 20, 30, 40};
  EXPECT_EQ(multi_->ModifySamples(block.data(), 2, 2, 16, 44100), 2);
  EXPECT_EQ(block, (Samples{11, 21, 31, 41})) << "the module after the refused record is not in the chain";
  multi_->Quit();
  EXPECT_EQ(StoredEnable(), u"\\dsp_refusing.dll,0\\");
  EXPECT_EQ(RefusingCalls(true), -1) << "quit and let go";
  multi_ = nullptr;
}

TEST_F(MultiDsp, ItNeverChainsItselfAndSavesOnlyWhatFits) {
  Load(u"\\dsp_omnia.dll,6\\\\dsp_omnia.dll,0\\");
  Samples block = Sine(100, 100, 2, 44100, 5000);
  multi_->ModifySamples(block.data(), 100, 2, 16, 44100);
  multi_->Quit();
  EXPECT_EQ(StoredEnable(), u"\\dsp_omnia.dll,0\\") << "Multi-DSP itself is never an entry";
  multi_ = nullptr;
}

}  // namespace
}  // namespace zb::testing
