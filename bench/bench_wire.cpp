// The wire form of the two largest messages against memcpy of the same bytes:
//   (a) a 4096-byte list delta response (400 added ids, 109 removed) linearized and read back
//       through the constructor table, against copying its 4096 bytes out and in;
//   (b) a pod part with 2048 content bytes: its head and bytes written and read back through the
//       pod wire layout, against copying the 2048 bytes out and in.
// The last line is "ratio: <(b) ours / memcpy>"; (a)'s ratio is printed above it.

#include "items/db_constructors.h"
#include "items/oid.h"
#include "protocol/list_response.h"
#include "protocol/service_classes.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/pod_wire.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr zOID kFolder{0x0A0B0C0Du, 4101};
constexpr zOID kOwner{0x00A0B0C0u, 4101};

std::unique_ptr<zListDeltaContentsSM> MakeDelta()
{
    auto delta = std::make_unique<zListDeltaContentsSM>(kFolder, 46, 7);
    for (uint32_t i = 0; i < 400; ++i)
        delta->GetAddedList().Append(zOID(i + 1, uint16_t(4101)));
    for (uint32_t i = 0; i < 109; ++i)
        delta->GetRemovedList().Append(zOID(i + 1000, uint16_t(4101)));
    return delta;
}

void BM_ListDeltaOurs(benchmark::State& state)
{
    zDBConstructors table;
    RegisterServiceClasses();
    const auto delta = MakeDelta();
    zLinearizer out(4096, zLinearizer::WireForm);
    for (auto _ : state) {
        out.Reset(4096, zLinearizer::WireForm);
        delta->Linearize(out);
        zDecompressor in(out);
        std::unique_ptr<zTransferable> read = CreateStorable(in);
        benchmark::DoNotOptimize(read.get());
    }
    out.Reset(4096, zLinearizer::WireForm);
    delta->Linearize(out);
    state.counters["bytes"] = out.GetLength();
}

void BM_ListDeltaMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> source(4096, 0x5A), wire(4096), target(4096);
    for (auto _ : state) {
        std::memcpy(wire.data(), source.data(), 4096);
        std::memcpy(target.data(), wire.data(), 4096);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

void BM_PodPartOurs(benchmark::State& state)
{
    std::vector<uint8_t> content(zPodWire::kMaxChunk), target(zPodWire::kMaxChunk);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = uint8_t(i * 7);
    zLinearizer out(4096, zLinearizer::WireForm);
    zPodWire::Head head, readHead;
    head.myPart = 3;
    head.myPosition = 4096;
    for (auto _ : state) {
        out.Reset(4096, zLinearizer::WireForm);
        out.WriteUShort(zPodWire::kPodPart);
        out.WritezOID(kOwner);
        out.WriteUShort(0);
        head.myCount = zPodWire::ChunkSize(8192, head.myPosition);
        zPodWire::WriteHead(out, zPodWire::kPodPart, head);
        out.WriteBytes(content.data(), head.myCount);

        zDecompressor in(out);
        zOID owner;
        in.ReadUShort();
        in.ReadzOID(owner);
        in.ReadUShort();
        zPodWire::ReadHead(in, zPodWire::kPodPart, readHead);
        in.ReadBytes(target.data(), zPodWire::CarriedBytes(in, readHead));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

void BM_PodPartMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> content(zPodWire::kMaxChunk, 0x5A), wire(zPodWire::kMaxChunk), target(zPodWire::kMaxChunk);
    for (auto _ : state) {
        std::memcpy(wire.data(), content.data(), zPodWire::kMaxChunk);
        std::memcpy(target.data(), wire.data(), zPodWire::kMaxChunk);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_ListDeltaOurs);
BENCHMARK(BM_ListDeltaMemcpy);
BENCHMARK(BM_PodPartOurs);
BENCHMARK(BM_PodPartMemcpy);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double list = reporter.TimeRatio("BM_ListDeltaOurs", "BM_ListDeltaMemcpy");
    const double pod = reporter.TimeRatio("BM_PodPartOurs", "BM_PodPartMemcpy");
    std::printf("4096-byte list delta response, ours / memcpy: %.2f\n", list);
    std::printf("2048-byte pod part, ours / memcpy: %.2f (goal 3)\n", pod);
    std::printf("ratio: %.2f\n", pod);
    return 0;
}
