#pragma once
// The pictures of a print job made ready for the device, in list order: read again at the output
// size, checked against what the catalogue measured, reduced, turned and colour-corrected. With
// more than one thread this runs ahead on worker threads while the device draws; at most
// kPreparedAhead pictures are prepared or being prepared besides the one the device draws. With
// one thread everything runs on the caller and no thread is started. Sizes in output pixels.
#include "core/base/workerpool.h"
#include "core/colour/colorcorrection.h"
#include "core/print/printjob.h"

#include <QImage>
#include <QSize>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

// A picture read for the print that must not be printed: it changed on disk since loading or
// decoded only in part. The message names it (German).
class PictureLeftOut : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One picture as the device gets it.
struct PreparedPicture {
    QImage bitmap; // 24-bit, turned and corrected; empty when the picture read as nothing
    QSize output; // the output size it was prepared for
};

// Reads and prepares Picture for Output on the calling thread: reduced as Settings.Scaling says,
// sharpened for the paper, turned, corrected where Settings.ColorCorrect, and converted into
// the printer's profile last where Settings.Printer has one. BeforeCorrection, when
// set, runs just before the colour correction. Throws what reading throws, PictureLeftOut,
// bad_alloc.
PreparedPicture PreparePicture(const PrintPicture& picture, QSize output,
    const PrintSettings& settings, const ColorCorrection& color, const PrintHooks& hooks,
    const std::function<void()>& beforeCorrection = {});

class PictureSupply
{
public:
    static constexpr int kPreparedAhead = 2;

    // Pictures, Settings, Colour and Hooks must outlive the supply. Threads as
    // WorkerThreadCount().
    PictureSupply(std::span<const PrintPicture> pictures, const PrintSettings& settings,
        const ColorCorrection& color, const PrintHooks& hooks, int threads);
    // Drops the pictures not yet started and waits for the ones being prepared.
    ~PictureSupply();
    PictureSupply(const PictureSupply&) = delete;
    PictureSupply& operator=(const PictureSupply&) = delete;

    bool Parallel() const { return m_pool != nullptr; }

    // Picture Index (taken in ascending order) prepared at Dpi, and the following ones handed
    // out for preparing at the same resolution. A picture prepared ahead for another size (the
    // resolution changed meanwhile) is prepared again here. BeforeCorrection as for
    // PreparePicture, used only where the picture is prepared on this thread. Throws what
    // preparing the picture threw.
    PreparedPicture Take(int index, int dpi, const std::function<void()>& beforeCorrection);

private:
    // What a worker thread hands back. A failure comes back as data and is thrown again on the
    // drawing thread: no exception object is shared between threads.
    struct Outcome {
        enum class Failure { None, LeftOut, NoMemory, Other };
        PreparedPicture picture;
        Failure failure = Failure::None;
        std::string message; // German, for LeftOut and Other
    };
    struct Pending {
        int index = 0;
        QSize output;
        std::future<Outcome> result;
    };
    Outcome PrepareOnWorker(int index, QSize output) const;
    QSize OutputFor(int index, int dpi) const;
    PreparedPicture PrepareHere(int index, QSize output, const std::function<void()>& before);

    std::span<const PrintPicture> m_pictures;
    const PrintSettings& m_settings;
    const ColorCorrection& m_color;
    const PrintHooks& m_hooks;
    std::unique_ptr<WorkerPool> m_pool; // none with one thread
    std::deque<Pending> m_pending; // handed out, in list order
    int m_next = 0; // the first picture not handed out yet
};
