/*
 * Turns a study into tables and a history plan, then runs it on several threads. prepareStudy
 * loads the spectrum and media, noting each file read, and builds the tables (each medium as
 * 0-based arrays with natural logs, the beam and world geometry and, with a layer, Klein-Nishina
 * transfer fractions) and the plan. runStudySeeded hands contiguous chunks to workers through an
 * atomic counter; each worker scores into its own tallies, which move into exact totals at each
 * chunk's end. The calling thread adds the workers' totals once all have ended.
 */
#include "study_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "philox_uniforms.h"
#include "study_run.h"

namespace phantomrun::study {

// The material table's rows run from 1 to rowCount and land at 0 .. rowCount - 1 in every array,
// the logs taken in double. Scatter data are built only when the medium names a scatter file;
// otherwise data.scatter is left as it is.
void fillMediumData(MediumData& data, const Medium& medium) {
  const MaterialTable& m = medium.material;
  data.density = m.density;
  // Rows 1..N become 0..N-1.
  for (int32_t i = 1; i <= m.rowCount; ++i) {
    data.energy.push_back(m.energy[i]);
    data.lnEnergy.push_back(std::log(static_cast<double>(m.energy[i])));
    data.lnCoherent.push_back(std::log(static_cast<double>(m.coherent[i])));
    data.lnIncoherent.push_back(std::log(static_cast<double>(m.incoherent[i])));
    data.lnPhotoelectric.push_back(std::log(static_cast<double>(m.photoelectric[i])));
  }
  if (!medium.scatterFile.empty()) {
    data.scatter = std::make_unique<ScatterData>();
    fillScatterData(*data.scatter, medium.scatter);
  }
}

// Averages the fraction 1 - E'/E of the photon's energy given to the electron over the
// Klein-Nishina angular distribution, by Simpson's rule in mu = cos theta on 400 intervals
// (weights 1, 4, 2, ..., 4, 1); the constant factors and the step cancel in the ratio. At energy
// 0, alpha is 0, every ratio is 1 and the result is 0; at energy ElectronRestEnergy, alpha is 1
// and backscatter (mu = -1) gives ratio 1/3, a transfer of 2/3.
double kleinNishinaTransferFraction(double energy) {
  const double alpha = energy / ElectronRestEnergy;
  constexpr int Intervals = 400;
  double sigma = 0.0, transferred = 0.0;
  for (int k = 0; k <= Intervals; ++k) {
    const double mu = -1.0 + 2.0 * k / Intervals;
    const double ratio = 1.0 / (1.0 + alpha * (1.0 - mu));  // E' / E
    const double d = ratio * ratio * (ratio + 1.0 / ratio - (1.0 - mu * mu));
    const double weight = k == 0 || k == Intervals ? 1.0 : (k % 2 != 0 ? 4.0 : 2.0);
    sigma += weight * d;
    transferred += weight * d * (1.0 - ratio);
  }
  return transferred / sigma;
}

// Only the surroundings and the layer set a has-flag; the lead's data are filled whenever a lead
// medium is passed. The world half-size is the largest half-extent of the slab, the field (offset
// plus half size, per axis) and the receptor, plus WorldMargin.
std::unique_ptr<StudyTables> makeStudyTables(const Study& s, const Medium& slab,
                                             const Medium* surroundings, const Medium* lead,
                                             const Medium* layer) {
  auto t = std::make_unique<StudyTables>();
  t->study = s;
  fillMediumData(t->slab, slab);
  if (surroundings != nullptr) {
    fillMediumData(t->surroundings, *surroundings);
    t->hasSurroundings = true;
  }
  if (lead != nullptr)
    fillMediumData(t->lead, *lead);
  t->sid = s.sourceToReceptor;
  t->zOut = s.slabExit();
  t->zIn = s.slabEntrance();
  t->halfWidth = s.slabWidth / 2;
  t->halfLength = s.slabLength / 2;
  const double fieldReach = std::max(std::abs(s.fieldOffsetX) + s.fieldWidth / 2,
                                     std::abs(s.fieldOffsetY) + s.fieldHeight / 2);
  t->worldHalf = std::max({t->halfWidth, t->halfLength, fieldReach, s.receptorWidth / 2,
                           s.receptorHeight / 2}) +
                 WorldMargin;
  // Full angle the field subtends at the receptor distance: a 20 cm wide field at 100 cm gives 2
  // atan(0.1), about 0.199 rad.
  t->angleX = 2.0 * std::atan(s.fieldWidth * 0.5 / s.sourceToReceptor);
  t->angleY = 2.0 * std::atan(s.fieldHeight * 0.5 / s.sourceToReceptor);
  // The field's farthest corner from the axis bounds the cone of the isotropic directions.
  const double cornerX = std::abs(s.fieldOffsetX) + s.fieldWidth / 2;
  const double cornerY = std::abs(s.fieldOffsetY) + s.fieldHeight / 2;
  // With the receptor at 100 cm and the far corner at (30, 40) cm, cosMax = 100 / sqrt(12500),
  // about 0.894.
  t->cosMax = s.sourceToReceptor / std::sqrt(s.sourceToReceptor * s.sourceToReceptor +
                                             cornerX * cornerX + cornerY * cornerY);
  t->grid = receptorGridOf(s);
  t->shapes = regionShapesOf(s);
  if (layer != nullptr) {
    fillMediumData(t->layer, *layer);
    // A positive layerDensity from the study replaces the density read from the layer's material
    // file.
    if (s.layerDensity > 0.0)
      t->layer.density = s.layerDensity;
    t->hasLayer = true;
    // Up to 150 keV, the highest photon energy, and one step beyond.
    for (double e = 0.0; e <= 150.0 + KnStep; e += KnStep)
      t->transferFraction.push_back(kleinNishinaTransferFraction(e + KnStep / 2));
  }
  return t;
}

// Rounds up: 40000 histories make 3 chunks, of 16384, 16384 and 7232 histories.
uint64_t StudyPlan::chunks() const {
  return (total() + ChunkHistories - 1) / ChunkHistories;
}

// Each line gets floor(weight × histories) histories and lines under one are dropped, so the total
// can fall short: weights 0.5, 0.4999999 and 1e-7 at 10^6 give 500000, 499999 and none, 999999 in
// all.
StudyPlan planStudy(const StudySpectrum& spectrum, double histories) {
  StudyPlan plan;
  uint64_t next = 0;
  for (const SpectrumLine& line : spectrum.lines) {
    const auto count = static_cast<uint64_t>(line.weight * histories);
    if (count < 1)
      continue;
    plan.energies.push_back(line.energy);
    plan.firstHistory.push_back(next);
    next += count;
  }
  plan.firstHistory.push_back(next);
  return plan;
}

PreparedStudy prepareStudy(const Study& study, const std::string& dataFolder) {
  PreparedStudy p;
  // The highest line energy is then passed to every loadMedium, so each table must reach it. The
  // spectrum file is listed only for non-mono spectra.
  p.spectrum = loadStudySpectrum(study);
  if (study.spectrum != SpectrumKind::Mono)
    p.files.push_back(study.spectrumFile);
  double highest = 0.0;
  for (const SpectrumLine& l : p.spectrum.lines)
    highest = std::max(highest, l.energy);
  const auto top = static_cast<float>(highest);
  const Medium slab = loadMedium(study.material, true, top, dataFolder);
  p.files.push_back(slab.materialFile);
  p.files.push_back(slab.scatterFile);
  std::optional<Medium> around, lead;
  if (!study.surroundings.empty()) {
    around = loadMedium(study.surroundings, true, top, dataFolder);
    p.files.push_back(around->materialFile);
    p.files.push_back(around->scatterFile);
  }
  // Lead is loaded only for a chosen cover of positive thickness; neither lead nor layer reads a
  // scatter file.
  if (study.leadCover != LeadCover::None && study.leadThickness > 0.0) {
    lead = loadMedium(study.leadMaterial, false, top, dataFolder);
    p.files.push_back(lead->materialFile);
  }
  std::optional<Medium> layer;
  if (!study.layerMaterial.empty()) {
    layer = loadMedium(study.layerMaterial, false, top, dataFolder);
    p.files.push_back(layer->materialFile);
  }
  p.tables = makeStudyTables(study, slab, around ? &*around : nullptr, lead ? &*lead : nullptr,
                             layer ? &*layer : nullptr);
  p.plan = planStudy(p.spectrum, study.histories);
  return p;
}

namespace {

struct Worker {
  // Every worker gets the same seed; each history's stream comes from startHistory with its global
  // index.
  Worker(const StudyTables& t, uint64_t seed) : tallies(t.grid, t.shapes), uniforms(seed) {}
  StudyTallies tallies;
  PhiloxUniforms uniforms;
};

// Chunk c covers histories c × ChunkHistories up to the next multiple or the total. upper_bound
// over firstHistory without its final total finds the line of the first history: with {0, 500000,
// 999999}, chunk 31 starts at 507904, upper_bound gives index 2, so line is 1. The while loop
// moves on when the block crosses into later lines.
void runChunk(const StudyTables& t, const StudyPlan& plan, Worker& w, uint64_t chunk) {
  const uint64_t first = chunk * ChunkHistories;
  const uint64_t end = std::min(first + ChunkHistories, plan.total());
  std::size_t line = static_cast<std::size_t>(
      std::upper_bound(plan.firstHistory.begin(), plan.firstHistory.end() - 1, first) -
      plan.firstHistory.begin() - 1);
  for (uint64_t h = first; h < end; ++h) {
    while (h >= plan.firstHistory[line + 1])
      ++line;
    w.uniforms.startHistory(h);
    runStudyHistory(t, w.tallies, w.uniforms, plan.energies[line]);
    w.tallies.endHistory();
  }
  // Puts the chunk's sums into the worker's exact totals and zeroes its double moments for the
  // next chunk.
  w.tallies.endChunk();
}

}  // namespace

StudySums runStudySeeded(const StudyTables& tables, const StudyPlan& plan, uint64_t seed,
                         int32_t threads, const std::function<void(uint64_t)>& progress) {
  std::atomic<uint64_t> nextChunk{0};
  std::atomic<uint64_t> done{0};
  std::mutex finishing;
  std::condition_variable finished;
  int32_t running = threads;
  std::vector<std::unique_ptr<Worker>> workers;
  for (int32_t i = 0; i < threads; ++i)
    workers.push_back(std::make_unique<Worker>(tables, seed));
  std::vector<std::thread> pool;
  for (int32_t i = 0; i < threads; ++i) {
    pool.emplace_back([&, i] {
      Worker& w = *workers[static_cast<std::size_t>(i)];
      for (;;) {
        // Whichever worker is free takes the next chunk, so a slow chunk holds up no other.
        const uint64_t chunk = nextChunk.fetch_add(1);
        if (chunk >= plan.chunks())
          break;
        const uint64_t before = w.tallies.exact().histories;
        runChunk(tables, plan, w, chunk);
        // exact().histories changes only in endChunk, so progress moves in whole chunks.
        done.fetch_add(w.tallies.exact().histories - before);
      }
      {
        const std::lock_guard<std::mutex> lock(finishing);
        --running;
      }
      finished.notify_one();
    });
  }
  {
    std::unique_lock<std::mutex> lock(finishing);
    // wait_for returns false after each 500 ms with workers still running; progress is called with
    // the lock released so finishing workers are not blocked. No call follows the last worker's
    // end.
    while (!finished.wait_for(lock, std::chrono::milliseconds(500), [&] { return running == 0; })) {
      if (progress) {
        lock.unlock();
        progress(done.load());
        lock.lock();
      }
    }
  }
  for (std::thread& t : pool)
    t.join();
  // Added after join, when no worker writes its tallies any more.
  StudySums total;
  for (const auto& w : workers)
    addInto(total, w->tallies.exact());
  return total;
}

}  // namespace phantomrun::study
