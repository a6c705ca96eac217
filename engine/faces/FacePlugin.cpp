// The face plugin: OpenCV's cascade detectors behind the plain table of
// FacePluginApi.h. It links OpenCV's object detection, which the program
// itself does not, so that start-up does not map it.
//
// With two cascades the search runs in two steps: the first (a quick LBP
// cascade) proposes every window it likes, without asking for neighbours, and
// the second (a Haar cascade, slower but surer) looks again only around each
// proposal, at its size. That finds as many faces as the Haar cascade over the
// whole picture, for about a third of its time.

#include "engine/FacePluginApi.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Detector {
    std::vector<std::unique_ptr<cv::CascadeClassifier>> cascades; // one, or proposer then judge
};

void Say(char *error, size_t errorSize, const std::string &text)
{
    if (!error || errorSize == 0)
        return;
    const size_t n = std::min(text.size(), errorSize - 1);
    std::memcpy(error, text.data(), n);
    error[n] = '\0';
}

void *NewDetector(const char *const *dataFiles, int count, char *error, size_t errorSize)
{
    if (!dataFiles || count < 1 || count > 2) {
        Say(error, errorSize, "one or two cascades are needed");
        return nullptr;
    }
    auto detector = std::make_unique<Detector>();
    for (int i = 0; i < count; ++i) {
        try {
            auto cascade = std::make_unique<cv::CascadeClassifier>();
            if (!cascade->load(dataFiles[i]) || cascade->empty()) {
                Say(error, errorSize, std::string(dataFiles[i]) + " is not a cascade OpenCV can read");
                return nullptr;
            }
            detector->cascades.push_back(std::move(cascade));
        } catch (const std::exception &e) {
            Say(error, errorSize, std::string(dataFiles[i]) + ": " + e.what());
            return nullptr;
        }
    }
    return detector.release();
}

void DeleteDetector(void *detector)
{
    delete static_cast<Detector *>(detector);
}

// Size a proposal is shrunk to before the judge looks at it: just above the
// judge's 24-pixel window, so that it tries few positions and sizes.
constexpr int kJudgedSide = 26;

std::vector<cv::Rect> Judge(cv::CascadeClassifier &judge, const cv::Mat &grey,
                            const std::vector<cv::Rect> &proposals)
{
    std::vector<cv::Rect> faces;
    const cv::Rect whole(0, 0, grey.cols, grey.rows);
    for (const cv::Rect &p : proposals) {
        const int margin = p.width / 4;
        const cv::Rect around =
            cv::Rect(p.x - margin, p.y - margin, p.width + 2 * margin, p.height + 2 * margin) & whole;
        const double k = std::min(1.0, double(kJudgedSide) / p.width);
        cv::Mat part;
        if (k < 1)
            cv::resize(grey(around), part, cv::Size(), k, k, cv::INTER_AREA);
        else
            part = grey(around);
        const int smallest = std::max(20, int(p.width * k * 0.85));
        const cv::Size largest(int(p.width * k * 1.2) + 1, int(p.height * k * 1.2) + 1);
        std::vector<cv::Rect> found;
        judge.detectMultiScale(part, found, 1.1, 1, 0, cv::Size(smallest, smallest), largest);
        for (const cv::Rect &f : found) {
            const cv::Rect face(int(f.x / k) + around.x, int(f.y / k) + around.y, int(f.width / k),
                                int(f.height / k));
            // Neighbouring proposals confirm the same face: it is kept once.
            const bool seen = std::any_of(faces.begin(), faces.end(), [&face](const cv::Rect &o) {
                return (face & o).area() > 0.5 * std::min(face.area(), o.area());
            });
            if (!seen)
                faces.push_back(face);
        }
    }
    return faces;
}

int Detect(void *handle, const unsigned char *grey, int width, int height, int stride, int smallest,
           int *boxes, int maxBoxes)
{
    auto *detector = static_cast<Detector *>(handle);
    if (!detector || detector->cascades.empty() || !grey || width <= 0 || height <= 0 || stride < width ||
        maxBoxes < 0)
        return -1;
    try {
        const cv::Mat view(height, width, CV_8UC1, const_cast<unsigned char *>(grey), size_t(stride));
        std::vector<cv::Rect> found;
        const cv::Size least(smallest, smallest);
        if (detector->cascades.size() == 1) {
            detector->cascades[0]->detectMultiScale(view, found, 1.1, 3, 0, least);
        } else {
            std::vector<cv::Rect> proposals;
            detector->cascades[0]->detectMultiScale(view, proposals, 1.1, 0, 0, least);
            found = Judge(*detector->cascades[1], view, proposals);
        }
        const int n = std::min(int(found.size()), maxBoxes);
        for (int i = 0; i < n; ++i) {
            const cv::Rect &r = found[size_t(i)];
            boxes[4 * i] = r.x;
            boxes[4 * i + 1] = r.y;
            boxes[4 * i + 2] = r.width;
            boxes[4 * i + 3] = r.height;
        }
        return n;
    } catch (const std::exception &) {
        return -1;
    }
}

const mtv::FacePluginApi Api = {
    mtv::FacePluginApiVersion, sizeof(mtv::FacePluginApi), NewDetector, DeleteDetector, Detect,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const void *mtv_face_plugin()
{
    return &Api;
}
