// The simulated mouse's check of its link before each report (mouse on, radio on, paired
// in the stack's tree, driver and report window), as every report makes it: with the tree
// unchanged since the last report, and with a registry write before each report, which
// makes it read the tree again.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/bluetooth/bluetooth.h"
#include "platform/bluetooth/bluetooth_mouse.h"
#include "platform/kernel/device.h"
#include "platform/probe/bluetooth_probe.h"
#include "platform/registry/hive.h"

namespace {

namespace bt = ce::probe::bt;

void BM_MouseLinkCheck(benchmark::State& state) {
    const bool writeEachTime = state.range(0) != 0;
    ce::Device device(ce::DeviceConfig{});
    bt::SwitchRadioOn();
    bt::PairMouse();
    ce::BluetoothMouse& mouse = device.Bluetooth().Mouse();
    // No driver is loaded: the check runs all the way to the driver and stops there.
    if (mouse.DropReason() != "driver not loaded") return state.SkipWithError(mouse.DropReason().c_str());
    uint32_t n = 0;
    for (auto _ : state) {
        if (writeEachTime) device.Registry().SetDwordAt(u"HKEY_LOCAL_MACHINE\\Software\\Bench", u"n", ++n);
        benchmark::DoNotOptimize(mouse.DropReason());
    }
    state.SetLabel(writeEachTime ? "registry written before each check" : "registry unchanged");
}
BENCHMARK(BM_MouseLinkCheck)->Arg(0)->Arg(1);

}  // namespace

namespace {

// The tree's own lookup of the mouse's key: what the check costs when it reads the registry.
void BM_PairingLookup(benchmark::State& state) {
    ce::Device device(ce::DeviceConfig{});
    bt::PairMouse();
    ce::PairedDeviceTree& pairings = device.Bluetooth().Pairings();
    const uint64_t address = device.Bluetooth().Mouse().Address();
    for (auto _ : state) benchmark::DoNotOptimize(pairings.IsPaired(address, u"HID"));
}
BENCHMARK(BM_PairingLookup);

}  // namespace
