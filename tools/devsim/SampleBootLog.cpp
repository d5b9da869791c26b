// The built-in boot log: a made-up phone ("Orlin X2", maker "Halvorsen Mobile")
// whose boot loader starts a kernel that panics, twice. The first boot stalls on
// a missing battery sensor, the second on a Wi-Fi chip that stops answering, with
// a storage time-out and a charger fault on the way. Every name is invented.
#include "SampleBootLog.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace devsim {

namespace {

// A small fixed generator, so the log is the same on every run.
class Numbers {
public:
    // The xorshift steps with shifts 13, 7 and 17 map a nonzero state to a nonzero state, so from
    // the nonzero seed next() never returns zero.
    std::uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // Modulo gives 0 to n - 1; n must not be zero.
    unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }

private:
    // Fixed seed: changing it changes every generated number in both boots.
    std::uint64_t m_state = 0x51a7e2c0ffee1234ULL;
};

// Lets GCC and Clang check each call's arguments against the pattern as they do for printf.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* pattern, ...)
{
    // vsnprintf cuts any result longer than 511 characters and still ends the buffer with a null.
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

void bootRom(std::string& log)
{
    log += "\n";
    log += "=======================================\n";
    log += "::\n";
    log += ":: HBR-7 boot rom, build 2.14.0-release\n";
    log += "::\n";
    log += "::   chip 8730, revision B1, fused production\n";
    log += "::   boot source: embedded flash, slot A\n";
    log += "::\n";
    log += "=======================================\n";
    log += "hbr: secure element handshake ... ok\n";
    log += "hbr: image signature ... valid (key 3 of 4)\n";
    log += "hbr: jumping to stage 2 at 0x19c030000\n";
}

// Boot 1 or 2 selects the battery and charger lines; only the second boot gets the storage
// time-out and charger fault.
void stageTwo(std::string& log, Numbers& n, int boot)
{
    log += "\n";
    log += "lanternboot 4.21.7 for orlin-x2 (OX2-EVT3), built by halvorsen-ci #5518\n";
    log += "lanternboot: cpu clusters: 2 x efficiency @ 1.82 GHz, 4 x performance @ 3.10 GHz\n";
    log += "lanternboot: board id 0x2a, chip id 0x8730, security domain 1\n";
    for (int channel = 0; channel < 8; ++channel) {
        // The two vref values fall in 180 to 219 and the eye width in 410 to 499.
        log += format("dram: channel %d training ... rank0 vref %u, rank1 vref %u, eye %u ps\n",
                      channel, 180 + n.below(40), 180 + n.below(40), 410 + n.below(90));
    }
    log += "dram: 6144 MB lpddr5 @ 3200 MHz, ecc off\n";
    log += "pmu: rail buck0 0.825 V, buck1 0.750 V, ldo3 1.800 V\n";
    if (boot == 1) {
        log += "pmu: battery 3.872 V, 61 %, temperature 27.5°C\n";
    } else {
        log += "pmu: battery 3.702 V, 48 %, temperature 30.5°C\n";
        log += "nand: command timeout on die 2, retrying (1 of 3)\n";
    }
    log += "nand: controller up, 4 dies, 256 GB, firmware 12.0.9\n";
    const char* parts[] = {"boot-a",   "boot-b",   "nvram", "calibration", "baseband", "recovery",
                           "system-a", "system-b", "data",  "scratch",     "logs",     "spare"};
    // Partitions are laid end to end from 0x4000; each size is 1 to 64 MiB, for example a draw of
    // 0 gives (1 << 20) = 0x100000 and moves the next start on by that much.
    std::uint64_t offset = 0x4000;
    for (const char* part : parts) {
        const std::uint64_t size = (1ULL + n.below(64)) << 20;
        log +=
            format("gpt: %-12s start 0x%010llx size 0x%010llx\n", part,
                   static_cast<unsigned long long>(offset), static_cast<unsigned long long>(size));
        offset += size;
    }
    log += "display: panel 0x63, 1179 x 2556, backlight 40 %\n";
    if (boot == 1)
        log += "usb: vbus present, charger 5 V 1.5 A\n";
    else
        log += "usb: vbus overcurrent (2.9 A), charger input off\n";
    log += "lanternboot: boot-args = \"serial=3 panic-wait=1 debug=0x104\"\n";
    log += "lanternboot: loading kernel image from system-a ... 38.4 MB\n";
    log += "lanternboot: kernel digest 6f1c0a95e8d34b1277c0d2e4f5a69b3c ... matches\n";
    log += "lanternboot: device tree 412 nodes, ramdisk none\n";
    log += "lanternboot: starting kernel at 0xfffffe0007004000\n";
    log += "\n";
}

void kernel(std::string& log, Numbers& n, int boot)
{
    static const char* drivers[] = {
        "halv,gpio-bank",    "halv,i2c-master",  "halv,spi-nor",       "halv,uart-lite",
        "halv,pmu-core",     "halv,charger",     "halv,fuel-gauge",    "halv,display-pipe",
        "halv,touch-ctrl",   "halv,audio-codec", "halv,haptic-drv",    "halv,camera-isp",
        "halv,nfc-bridge",   "halv,wlan-pcie",   "halv,bt-uart",       "halv,baseband-ipc",
        "halv,thermal-zone", "halv,accel-gyro",  "halv,ambient-light", "halv,secure-enclave",
    };
    // Seconds since kernel start; it only grows and is printed as the bracketed time stamp.
    double t = 0.0;
    log += "[    0.000000] Orlin kernel 7.4.2-halv (ci@halvorsen) #1 SMP PREEMPT\n";
    log += "[    0.000000] machine model: Halvorsen Orlin X2 (OX2)\n";
    log += "[    0.000000] memory: 6144 MB available, 312 MB reserved\n";
    for (int cpu = 1; cpu < 6; ++cpu) {
        t += 0.000731 + n.below(400) / 1e6;
        // cpu1 goes to cluster 0, cpus 2 to 5 to cluster 1.
        log += format("[%12.6f] cpu%d: online, cluster %d\n", t, cpu, cpu < 2 ? 0 : 1);
    }
    // Nine rounds on the first boot, five on the second, each visiting all twenty drivers.
    for (int round = 0; round < (boot == 1 ? 9 : 5); ++round) {
        for (const char* driver : drivers) {
            t += 0.001 + n.below(9000) / 1e6;
            // Draws 0, 1 and 2 pick the three special lines, and 3 to 5 all fall to "probe ok", so
            // about half the lines report a good probe.
            switch (n.below(6)) {
                case 0:
                    log += format("[%12.6f] %s: probe deferred, waiting for supplier\n", t, driver);
                    break;
                case 1:
                    log += format("[%12.6f] %s: irq %u, regs 0x%08x\n", t, driver,
                                  32 + n.below(400), 0x20000000u + (n.below(0x100000) << 4));
                    break;
                case 2:
                    log += format("[%12.6f] %s: clock gated, %u uA idle\n", t, driver,
                                  10 + n.below(900));
                    break;
                default:
                    log += format("[%12.6f] %s: probe ok (%u ms)\n", t, driver, 1 + n.below(40));
                    break;
            }
        }
        // Adds 0.1 to 0.599 s between rounds, before the thermal line.
        t += 0.1 + n.below(500) / 1e3;
        log +=
            format("[%12.6f] thermal: soc %.1f°C, battery %.1f°C, skin %.1f°C\n", t,
                   38.0 + n.below(90) / 10.0, 28.0 + n.below(40) / 10.0, 31.0 + n.below(50) / 10.0);
    }
    t += 2.5;
    log += format("[%12.6f] launchd-lite: starting user space\n", t);
    log += format("[%12.6f] thermalmond: watching 6 zones\n", t + 0.02);
    // The watchdog lines sit at fixed offsets from the start of user space, matching the 180 s and
    // 120 s in the panic reasons.
    if (boot == 1) {
        log += format("[%12.6f] thermalmond: no check-in from zone 'soc' for 90 s\n", t + 90.0);
        log += format("[%12.6f] watchdog: last check-in from thermalmond %0.1f s ago\n", t + 180.0,
                      180.0);
    } else {
        log += format("[%12.6f] wifid: starting, interface wlan0\n", t + 0.4);
        log += format("[%12.6f] halv,wlan-pcie: firmware trap, not responding\n", t + 31.7);
        log += format("[%12.6f] wifid: waiting for wlan0 ...\n", t + 32.0);
        log +=
            format("[%12.6f] watchdog: last check-in from wifid %0.1f s ago\n", t + 152.0, 120.0);
    }
}

void panicReport(std::string& log, Numbers& n, int boot)
{
    // The first boot panics on cpu 4, the second on cpu 1.
    const int cpu = boot == 1 ? 4 : 1;
    log += "\n";
    log += format("*** KERNEL PANIC on cpu %d ***\n", cpu);
    if (boot == 1) {
        log += "reason: watchdog expired: thermalmond stopped checking in (180 s)\n";
        log += "Missing sensor(s): TG0B\n";
    } else {
        log += "reason: userspace watchdog timeout: no successful checkins from wifid (120 s)\n";
    }
    log += "kernel 7.4.2-halv, lanternboot 4.21.7, board OX2-EVT3, chip 8730 B1\n";
    log += boot == 1 ? "uptime 412.775301 s, last wake none, panic count 3 since last clean boot\n"
                     : "uptime 163.208114 s, last wake none, panic count 4 since last clean boot\n";
    log += "\n";
    log += format("registers of cpu %d:\n", cpu);
    // Fifteen rows print x0 to x29, each row drawing two numbers.
    for (int r = 0; r < 30; r += 2) {
        log += format("  x%-2d 0x%016llx   x%-2d 0x%016llx\n", r,
                      static_cast<unsigned long long>(n.next()), r + 1,
                      static_cast<unsigned long long>(n.next()));
    }
    log += format("  fp  0x%016llx   lr  0x%016llx\n", static_cast<unsigned long long>(n.next()),
                  static_cast<unsigned long long>(n.next()));
    log += format("  sp  0x%016llx   pc  0xfffffe00070a4c18\n",
                  static_cast<unsigned long long>(n.next()));
    log += "  esr 0x96000045 (data abort, write, translation fault level 1)\n";
    log += "\n";
    log += "call trace:\n";
    static const char* frames[] = {
        "watchdog_bark",        "watchdog_timer_fire", "timer_queue_expire", "cpu_irq_dispatch",
        "el1_irq_entry",        "sched_idle_loop",     "thermal_zone_poll",  "halv_tz_read_sensor",
        "i2c_master_xfer_sync", "i2c_wait_completion", "wait_event_timeout", "sched_switch",
        "cpu_resume_from_idle", "pmu_rail_notify",     "fuel_gauge_update",  "power_supply_changed",
        "work_queue_run",       "kthread_main",
    };
    // Frame addresses rise by 0x1000 to 0x8FFF each, with offsets into the function of 0x10 to
    // 0x40F.
    std::uint64_t address = 0xfffffe0007100000ULL;
    int index = 0;
    for (const char* frame : frames) {
        address += 0x1000 + n.below(0x8000);
        log += format("  #%02d 0x%016llx %s+0x%x\n", index++,
                      static_cast<unsigned long long>(address), frame, 0x10 + n.below(0x400));
    }
    log += "\n";
    log += "loaded modules (address, size, name, version):\n";
    static const char* modules[] = {"halv.pmu",   "halv.thermal",  "halv.i2c",    "halv.display",
                                    "halv.touch", "halv.audio",    "halv.camera", "halv.wlan",
                                    "halv.bt",    "halv.baseband", "halv.secure", "halv.haptic"};
    for (const char* module : modules) {
        // Module addresses continue from the last frame address, each step 0x40000 plus up to 255
        // pages of 4 KiB.
        address += 0x40000 + (n.below(0x100) << 12);
        log += format("  0x%016llx %7u %-14s %u.%u.%u\n", static_cast<unsigned long long>(address),
                      16384 + n.below(900000), module, 1 + n.below(4), n.below(20), n.below(99));
    }
    log += "\n";
    if (boot == 1) {
        log += "zone temperatures at panic: soc 97.5°C, battery 41.5°C, skin 44.0°C\n";
        log += "i2c bus 3: sda held low by device 0x36 (fuel gauge) for 178.2 s\n";
    } else {
        log += "zone temperatures at panic: soc 52.0°C, battery 33.5°C, skin 34.0°C\n";
    }
    log += "\n";
    log += "panic-wait=1: halting. hold power + volume down 10 s to restart.\n";
    log += "*** END OF PANIC REPORT ***\n";
}

}  // namespace

std::vector<std::string> sampleBoots()
{
    // One generator serves both boots, so the second boot's numbers continue the first boot's
    // sequence instead of repeating it.
    Numbers numbers;
    std::vector<std::string> boots;
    for (int boot = 1; boot <= 2; ++boot) {
        std::string log;
        bootRom(log);
        stageTwo(log, numbers, boot);
        kernel(log, numbers, boot);
        panicReport(log, numbers, boot);
        boots.push_back(std::move(log));
    }
    return boots;
}

std::string sampleBootLog()
{
    std::string log;
    // Joined with no separator; each boot already begins with the newline that bootRom writes.
    for (const std::string& boot : sampleBoots()) log += boot;
    return log;
}

}  // namespace devsim
