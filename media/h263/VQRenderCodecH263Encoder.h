#pragma once
// VQRenderCodecH263Encoder: the built-in Sorenson H.263 encoder (SWF video codec 2).
// Baseline H.263 coding tools: intra and inter macroblocks, one half-pel motion vector
// a macroblock restricted to the picture, 8x8 DCT, uniform quantisation, DQUANT and
// skipped macroblocks; the Sorenson picture header (no GOB headers) and the Sorenson
// version 1 coefficient escape. Every EncodeFrame call makes the bytes of one frame.
//
// The picture is coded at its size rounded up to whole macroblocks (the extra pixels
// black); the header carries the source size. The motion-vector table has a border row
// above the picture and a border column each side; it bounds pictures to 88 x 72
// macroblocks (1408 x 1152 pixels), and larger sources are refused.

#include <cstddef>
#include <cstdint>
#include <vector>

class VQH263BitWriter;
class VQMemoryDIB;
class VQMemoryFile;
class VQString;
struct SwsContext;

class VQRenderCodecH263Encoder {
public:
    // The H.263 macroblock types (INTER4V, 2, is never chosen).
    enum MacroblockMode { modeInter = 0, modeInterQ = 1, modeIntra = 3, modeIntraQ = 4 };
    // One macroblock's vector: whole pixels plus a half pixel (-1, 0, 1) on each axis.
    struct MotionRecord {
        int x = 0;
        int y = 0;
        int halfX = 0;
        int halfY = 0;
        int minError = 0;
        int mode = modeInter;
    };
    static constexpr int kMaxColumns = 88;
    static constexpr int kMaxRows = 72;
    static constexpr int kSearchRange = 15;
    static constexpr int kNoVector = 999;  // the border row above the picture
    // The motion search takes rows in bands of this many, each band in order on one worker.
    static constexpr int kBandRows = 4;

    // The frame rate rounded to an integer by the caller (at least 1 is used).
    explicit VQRenderCodecH263Encoder(int frameRate);
    ~VQRenderCodecH263Encoder();
    VQRenderCodecH263Encoder(const VQRenderCodecH263Encoder&) = delete;
    VQRenderCodecH263Encoder& operator=(const VQRenderCodecH263Encoder&) = delete;

    // Clamps to 1..31 and turns the rate control off (the bit rate is set after).
    void SetQuantizer(int quantizer);
    void SetKeyFrameInterval(int interval) { m_keyFrameInterval = interval > 0 ? interval : 1; }
    // Bits a second; 0 leaves the quantiser fixed.
    void SetBitRate(int bitsPerSecond) { m_targetBitRate = bitsPerSecond > 0 ? bitsPerSecond : 0; }
    void SetSourceSize(int width, int height);
    // Resets the counters and allocates for the source size; false for a size of 0 or
    // beyond the vector table. No side file is ever written.
    bool Initialize(const VQString& sideFile);
    // Encodes one picture (24- or 32-bit, rows read top first) into the output, whose
    // position and length the caller has set to 0. False without an image.
    bool EncodeFrame(const VQMemoryDIB* image, VQMemoryFile* output);
    // The same from YUV 4:2:0 planes of the coded size (luma stride the coded width).
    bool EncodePlanes(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, VQMemoryFile* output);

    int GetCodedWidth() const { return m_codedWidth; }
    int GetCodedHeight() const { return m_codedHeight; }
    int GetFrameCounter() const { return m_frameCounter; }
    int GetQuantizer() const { return m_quantizer; }
    int GetPictureQuantizer() const { return m_pictureQuantizer; }
    double GetMeanQuantizer() const { return m_meanQuantizer; }
    // The bits of the last picture, header and padding included.
    int64_t GetPreviousBits() const { return m_previousBits; }
    // The bits the rate control aimed at for the last picture (0 without a bit rate).
    double GetTargetBits() const { return m_targetBits; }
    // Planes of the coded size: 0 luma, 1 Cb, 2 Cr. The source planes are those of the
    // last EncodeFrame (kept by the encoder) or EncodePlanes (the caller's, while they last).
    const uint8_t* GetSourcePlane(int plane) const { return m_source[plane]; }
    const uint8_t* GetReconstructedPlane(int plane) const { return m_reconstruction[plane].data(); }
    // The vector of the macroblock in that column and row of the picture.
    const MotionRecord& GetMotionRecord(int column, int row) const { return Record(column + 1, row + 1); }

    // ---- per-macroblock work (x and y in pixels, multiples of 16) ----

    // The work area of one macroblock (each worker has its own): 16 x 16 luma and two
    // 8 x 8 chroma values (the residual or the pixels, then the reconstruction) and the
    // prediction.
    struct MacroblockWork {
        int luma[256];
        int chroma[2][64];
        uint8_t predictionLuma[256];
        uint8_t predictionChroma[2][64];
    };
    // The prediction of an inter macroblock: 16 x 16 luma, then 8 x 8 Cb and Cr.
    void PredictMacroblock(int x, int y, uint8_t* prediction) const;
    // Forward transform of the six blocks of the source's macroblock (intra): 384
    // coefficients, each block's 64 in zigzag order.
    void TransformSourceMacroblock(int x, int y, int16_t* coefficients) const;
    // Quantisation of a macroblock's coefficients into the levels of its six blocks.
    static void QuantizeMacroblock(const int16_t* coefficients, int quantizer, int mode, int (*levels)[64]);
    // Inverse quantisation and inverse transform of a macroblock's 384 levels into the
    // work area; the blocks of an inter macroblock outside its coded block pattern are zeros.
    static void DecodeMacroblock(const int16_t* levels, int quantizer, int mode, MacroblockWork& work,
                                 int codedBlockPattern = 63);
    // Adds the prediction of an inter macroblock (its residual is 0 when no block is
    // coded), clips and stores it into the planes the reconstruction pass writes.
    void ReconstructMacroblock(int x, int y, int mode, int codedBlockPattern, const MacroblockWork& work);
    // The half-pel image of a luma plane: the 2 W x 2 H samples kept as W x H planes, one
    // per phase, so that the samples of one half-pel position lie side by side: plane
    // (px + 2 py) holds the sample at (2 x + px, 2 y + py) at (x, y). Plane 0 is the luma
    // itself and is not written: out receives planes 1 to 3.
    static void InterpolateImage(const uint8_t* luma, int width, int height, uint8_t* out);
    // The same for rows first .. end - 1 of the image.
    static void InterpolateRows(const uint8_t* luma, int width, int height, uint8_t* out, int firstRow, int endRow);
    // The 16 x 16 samples at a half-pel position (x and y in half pixels) of that image
    // made of the reference luma (whose own samples are the whole pixels).
    const uint8_t* HalfPelBlock(const uint8_t* interpolated, int halfX, int halfY) const;
    // Bit 5 for luma block 0 down to bit 0 for Cr: set when a level is not 0 (an intra
    // block's DC not counted).
    static int FindCodedBlockPattern(const int (*levels)[64], int mode);

private:
    static bool IsIntra(int mode) { return mode == modeIntra || mode == modeIntraQ; }
    MotionRecord& Record(int tableColumn, int tableRow) {
        return m_vectors[size_t(tableRow) * size_t(m_columns + 2) + size_t(tableColumn)];
    }
    const MotionRecord& Record(int tableColumn, int tableRow) const {
        return m_vectors[size_t(tableRow) * size_t(m_columns + 2) + size_t(tableColumn)];
    }
    void EstimateMacroblock(int x, int y, const uint8_t* referenceLuma, const uint8_t* interpolated);
    const MotionRecord& PreviousRecord(int tableColumn, int tableRow) const {
        return m_previousVectors[size_t(tableRow) * size_t(m_columns + 2) + size_t(tableColumn)];
    }
    // The half-pel image of the reference luma, in bands on the raster workers.
    void PrepareReference();
    // The rows of each lot handed to the raster workers when a pass covers that many.
    int RowsPerLot(int rows) const;
    // Runs work(first, end) over rows 0 .. rows - 1: in lots on the raster workers, or at
    // once on the calling thread when the process may run on one processor only (the
    // workers' threads would only take turns with it there).
    template <typename Work>
    void RunRows(int rows, int rowsPerLot, const Work& work) const;
    bool ConvertImage(const VQMemoryDIB& image);
    void NewReconstruction();
    // The values kept for each macroblock of the picture between the passes.
    static constexpr size_t kMacroblockValues = 384;
    struct MacroblockCoding {
        int8_t mode;
        int8_t quantizer;
        int8_t pattern;
    };
    // A picture is coded in three passes: its macroblocks predicted (after the search,
    // for an inter picture) and transformed, row by row on the raster workers; then
    // quantised and written in order, which the rate control needs; then reconstructed,
    // again on the workers.
    void TransformPicture(bool inter);
    // Quantisation of an inter macroblock of the picture: blocks whose residual is small
    // for the quantiser are zeros at once, and any that the transform pass left out
    // are transformed first.
    // Gives the blocks quantised (bit 5 for luma block 0); with none, the levels are not written.
    int QuantizeInterMacroblock(size_t index, int quantizer, int mode, int (*levels)[64]);
    // The source and the kept prediction of one block of a macroblock of the picture.
    void MacroblockBlock(size_t index, int block, const uint8_t*& source, size_t& stride,
                         const uint8_t*& prediction, size_t& predictionStride) const;
    // The top left pixel of the macroblock of that index (one division for both).
    void MacroblockAt(size_t index, int& x, int& y) const {
        const uint32_t at = uint32_t(index), columns = uint32_t(m_columns);
        x = int(at % columns) * 16;
        y = int(at / columns) * 16;
    }
    // An inter macroblock of the zero vector is predicted by the reference where it lies,
    // and nothing is kept for it; the others by the prediction kept.
    bool PredictsInPlace(size_t index) const;
    // The prediction of a plane of an inter macroblock (16 x 16 luma, 8 x 8 chroma).
    const uint8_t* PredictionPlane(size_t index, int plane, size_t& stride) const;
    // Asks for the lines that the transform pass reads next: the source's chroma of that
    // row of macroblocks (and for an inter picture the reference's) and the source's luma
    // of the row below.
    void PrefetchSourceRow(int row, bool inter) const;
    // The forward transform of one block's residual (source less the kept prediction).
    void TransformResidual(size_t index, int block, int16_t* coefficients) const;
    void KeepCoding(size_t index, const int (*levels)[64], int quantizer, int mode, int pattern);
    void ReconstructPicture(bool inter);
    // The rate control's quantiser and target bits for the picture about to be coded
    // (bit rate set), and its account of the bits the picture took.
    int PlanPicture(bool intra);
    void AccountPicture(bool intra, int64_t bits);
    void EncodeIntraPicture(VQH263BitWriter& writer);
    void EncodeInterPicture(VQH263BitWriter& writer);
    void PutMotionVector(VQH263BitWriter& writer, int column, int row);
    static void PutBlocks(VQH263BitWriter& writer, const int (*levels)[64], int mode, int codedBlockPattern);

    // The processors the process may run on (at least 1), counted at initialisation.
    int m_processors = 1;

    // Sizes.
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    int m_codedWidth = 0;
    int m_codedHeight = 0;
    int m_chromaWidth = 0;
    int m_columns = 0;
    int m_rows = 0;

    // Settings and counters.
    int m_frameCounter = 0;
    int m_keyFrameInterval = 5;
    int m_quantizer = 1;
    int m_targetBitRate = 0;
    int m_frameRate = 1;
    int m_pictureType = 0;
    int m_pictureQuantizer = 1;

    // Rate control. Each group of pictures from a key frame to the next gets the bits
    // of its share of the bit rate on top of what the groups before left over (or less
    // what they overspent); each picture's target is its share of what the group has
    // left, weighed by how many bits a picture of its type took for its quantiser.
    double m_targetBits = 0;
    double m_groupBits = 0;
    // The complexity of the last intra and inter pictures: bits times mean quantiser
    // (0 before the first of its type).
    double m_intraComplexity = 0;
    double m_interComplexity = 0;
    int m_interQuantizer = 0;
    int64_t m_previousBits = 0;
    double m_meanQuantizer = 0;

    // Planes: source, reconstruction and reference, each Y, Cb, Cr.
    const uint8_t* m_source[3] = {};
    std::vector<uint8_t> m_reconstruction[3];
    std::vector<uint8_t> m_reference[3];
    // The planes the reconstruction pass writes (an inter picture's are its reference's).
    uint8_t* m_output[3] = {};
    std::vector<uint8_t> m_interpolated;
    std::vector<MotionRecord> m_vectors;
    // The vectors of the inter picture before, the search's first guesses.
    std::vector<MotionRecord> m_previousVectors;

    // What the passes over a picture hand on, macroblock by macroblock in raster order:
    // the transformed blocks, the inter predictions, the levels and how each was coded.
    std::vector<int16_t> m_coefficients;
    std::vector<uint8_t> m_predictions;
    std::vector<int16_t> m_levels;
    std::vector<MacroblockCoding> m_coding;
    // The sum of the magnitudes of each inter block's residual, six a macroblock; and the
    // quantiser below which the transform pass transforms every inter block.
    std::vector<uint16_t> m_blockErrors;
    int m_lowQuantizer = 1;

    // The picture conversion (packed BGR to planar YUV 4:2:0 at the coded size).
    std::vector<uint8_t> m_packed;
    std::vector<uint8_t> m_converted[3];
    int m_packedDepth = 0;
    SwsContext* m_converter = nullptr;
};
