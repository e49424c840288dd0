#include "media/h263/VQRenderCodecH263Encoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

#include "foundation/archive/VQArchive.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/system/VQProcessorCount.h"
#include "media/h263/VQH263BitWriter.h"
#include "media/h263/VQH263Tables.h"

namespace {
constexpr int kPictureIntra = 0;
constexpr int kPictureInter = 1;

int Median(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }
}  // namespace

VQRenderCodecH263Encoder::VQRenderCodecH263Encoder(int frameRate) : m_frameRate(std::max(frameRate, 1)) {}

VQRenderCodecH263Encoder::~VQRenderCodecH263Encoder() { sws_freeContext(m_converter); }

void VQRenderCodecH263Encoder::SetQuantizer(int quantizer) {
    m_quantizer = std::clamp(quantizer, 1, 31);
    m_targetBitRate = 0;
}

void VQRenderCodecH263Encoder::SetSourceSize(int width, int height) {
    m_sourceWidth = width;
    m_sourceHeight = height;
}

bool VQRenderCodecH263Encoder::Initialize(const VQString&) {
    m_frameCounter = 0;
    m_previousBits = 0;
    m_meanQuantizer = 0;
    m_targetBits = m_groupBits = m_intraComplexity = m_interComplexity = 0;
    m_interQuantizer = 0;
    if (m_sourceWidth <= 0 || m_sourceHeight <= 0 || m_sourceWidth > kMaxColumns * 16 ||
        m_sourceHeight > kMaxRows * 16)
        return false;
    m_processors = VQUsableProcessorCount();
    m_codedWidth = (m_sourceWidth + 15) & ~15;
    m_codedHeight = (m_sourceHeight + 15) & ~15;
    m_chromaWidth = m_codedWidth / 2;
    m_columns = m_codedWidth / 16;
    m_rows = m_codedHeight / 16;
    m_interpolated.assign(size_t(m_codedWidth) * size_t(m_codedHeight) * 3, 0);
    m_vectors.assign(size_t(m_rows + 1) * size_t(m_columns + 2), MotionRecord());
    m_previousVectors.clear();
    for (int plane = 0; plane < 3; ++plane) {
        m_source[plane] = nullptr;
        m_reconstruction[plane].clear();
        m_reference[plane].clear();
    }
    sws_freeContext(m_converter);
    m_converter = nullptr;
    m_packed.clear();
    m_packedDepth = 0;
    return true;
}

bool VQRenderCodecH263Encoder::ConvertImage(const VQMemoryDIB& image) {
    int depth = image.GetBitsPerPixel();
    if (!image.IsValid() || (depth != 24 && depth != 32)) return false;
    int bytes = depth / 8;
    if (!m_converter || m_packedDepth != depth) {
        sws_freeContext(m_converter);
        m_converter = sws_getContext(m_codedWidth, m_codedHeight, depth == 24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGR0,
                                     m_codedWidth, m_codedHeight, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                                     nullptr);
        if (!m_converter) return false;
        // Black outside the source's own area.
        m_packed.assign(size_t(m_codedWidth) * size_t(m_codedHeight) * size_t(bytes), 0);
        m_packedDepth = depth;
    }
    int rows = std::min(image.GetHeight(), m_sourceHeight);
    size_t rowBytes = size_t(std::min(image.GetWidth(), m_sourceWidth)) * size_t(bytes);
    for (int row = 0; row < rows; ++row)
        std::memcpy(&m_packed[size_t(row) * size_t(m_codedWidth) * size_t(bytes)], image.GetRow(row), rowBytes);

    const size_t lumaSize = size_t(m_codedWidth) * size_t(m_codedHeight);
    m_converted[0].resize(lumaSize);
    m_converted[1].resize(lumaSize / 4);
    m_converted[2].resize(lumaSize / 4);
    const uint8_t* in[1] = {m_packed.data()};
    int inStride[1] = {m_codedWidth * bytes};
    uint8_t* out[3] = {m_converted[0].data(), m_converted[1].data(), m_converted[2].data()};
    int outStride[3] = {m_codedWidth, m_chromaWidth, m_chromaWidth};
    return sws_scale(m_converter, in, inStride, 0, m_codedHeight, out, outStride) == m_codedHeight;
}

bool VQRenderCodecH263Encoder::EncodeFrame(const VQMemoryDIB* image, VQMemoryFile* output) {
    if (!image || !output || m_columns == 0 || !ConvertImage(*image)) return false;
    return EncodePlanes(m_converted[0].data(), m_converted[1].data(), m_converted[2].data(), output);
}

bool VQRenderCodecH263Encoder::EncodePlanes(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                            VQMemoryFile* output) {
    if (!y || !cb || !cr || !output || m_columns == 0) return false;
    // The reconstruction of the picture before becomes the reference.
    if (m_frameCounter > 0)
        for (int plane = 0; plane < 3; ++plane) m_reference[plane].swap(m_reconstruction[plane]);
    // The caller's planes are read where they lie, for this call only.
    m_source[0] = y;
    m_source[1] = cb;
    m_source[2] = cr;

    m_pictureType = m_frameCounter % m_keyFrameInterval != 0 ? kPictureInter : kPictureIntra;
    {
        VQArchive archive(output, VQArchive::store);
        VQH263BitWriter writer(archive);
        if (m_pictureType == kPictureInter) EncodeInterPicture(writer);
        else EncodeIntraPicture(writer);
        writer.Flush();
        archive.Close();  // pads the last byte with zero bits
    }
    m_previousBits = int64_t(output->GetLength()) * 8;
    if (m_targetBitRate) AccountPicture(m_pictureType == kPictureIntra, m_previousBits);
    ++m_frameCounter;
    return true;
}

int VQRenderCodecH263Encoder::PlanPicture(bool intra) {
    const double perPicture = double(m_targetBitRate) / double(m_frameRate);
    const double groupShare = perPicture * double(m_keyFrameInterval);
    if (intra) {
        // A new group: its share, plus what the groups before left over or less what they
        // overspent, so that the bits spent follow the budget over the whole sequence.
        // A debt of more than half a group is not carried (a group cannot pay it back
        // without starving its pictures; the quantiser is at its top by then anyway), nor
        // a saving of more than one group (still pictures that could not spend their
        // share even at the lowest quantiser must not let the next motion burst the rate).
        m_groupBits = std::clamp(m_groupBits, -0.5 * groupShare, groupShare) + groupShare;
    }
    // The inter pictures still to come in this group, this one included.
    const int position = m_frameCounter % m_keyFrameInterval;
    const int interLeft = m_keyFrameInterval - std::max(position, 1);
    // Bits fall about as the quantiser grows: a picture of complexity X coded at
    // quantiser q takes about X / q bits. Targets keep the quantisers of the two kinds
    // of picture alike: an intra picture takes its part against the inter pictures after it.
    double target = 0;
    if (intra) {
        const double interShare = m_intraComplexity > 0 && m_interComplexity > 0
                                      ? double(interLeft) * m_interComplexity / m_intraComplexity
                                      : double(interLeft) / 6.0;
        target = m_groupBits / (1.0 + interShare);
    } else {
        target = m_groupBits / double(std::max(interLeft, 1));
    }
    // No picture is starved below an eighth of its even share.
    m_targetBits = std::max(target, perPicture / 8.0);
    int quantizer = 0;
    if (intra) {
        // The first picture starts from the quality's quantiser.
        quantizer = m_intraComplexity > 0 ? int(m_intraComplexity / m_targetBits + 0.5) : m_quantizer;
    } else {
        const double complexity = m_interComplexity > 0 ? m_interComplexity : m_intraComplexity / 6.0;
        quantizer = int(complexity / m_targetBits + 0.5);
        // A short reaction, not a jump: at most four steps from the inter picture before.
        if (m_interQuantizer > 0) quantizer = std::clamp(quantizer, m_interQuantizer - 4, m_interQuantizer + 4);
    }
    return std::clamp(quantizer, 1, 31);
}

void VQRenderCodecH263Encoder::AccountPicture(bool intra, int64_t bits) {
    m_groupBits -= double(bits);
    const double complexity = double(bits) * std::max(m_meanQuantizer, 1.0);
    if (intra) {
        m_intraComplexity = complexity;
    } else {
        m_interComplexity = complexity;
        m_interQuantizer = m_pictureQuantizer;
    }
}

void VQRenderCodecH263Encoder::NewReconstruction() {
    // Every macroblock is written: the planes of the picture before last are reused as
    // they are (the reference planes are kept from picture to picture for that).
    const size_t lumaSize = size_t(m_codedWidth) * size_t(m_codedHeight);
    m_reconstruction[0].resize(lumaSize);
    m_reconstruction[1].resize(lumaSize / 4);
    m_reconstruction[2].resize(lumaSize / 4);
    const size_t macroblocks = size_t(m_columns) * size_t(m_rows);
    m_levels.resize(macroblocks * kMacroblockValues);
    m_coding.resize(macroblocks);
}

void VQRenderCodecH263Encoder::PutBlocks(VQH263BitWriter& writer, const int (*levels)[64], int mode,
                                         int codedBlockPattern) {
    for (int block = 0; block < 6; ++block)
        if (IsIntra(mode) || (codedBlockPattern & (32 >> block))) writer.PutBlock(levels[block], IsIntra(mode));
}

void VQRenderCodecH263Encoder::EncodeIntraPicture(VQH263BitWriter& writer) {
    NewReconstruction();
    const int quantizer = m_targetBitRate ? PlanPicture(true) : m_quantizer;
    m_pictureQuantizer = quantizer;
    int temporalReference = m_frameCounter <= 255 ? m_frameCounter : 0;
    writer.PutPictureHeader(temporalReference, m_sourceWidth, m_sourceHeight, kPictureIntra, quantizer);
    TransformPicture(false);
    int levels[6][64];
    for (size_t index = 0; index < m_coding.size(); ++index) {
        QuantizeMacroblock(&m_coefficients[index * kMacroblockValues], quantizer, modeIntra, levels);
        const int pattern = FindCodedBlockPattern(levels, modeIntra);
        writer.PutCode(kH263IntraMCBPC[0][pattern & 3]);
        writer.PutCode(kH263CBPY[pattern >> 2]);
        PutBlocks(writer, levels, modeIntra, pattern);
        KeepCoding(index, levels, quantizer, modeIntra, pattern);
    }
    ReconstructPicture(false);
    m_meanQuantizer = quantizer;
}

void VQRenderCodecH263Encoder::PutMotionVector(VQH263BitWriter& writer, int column, int row) {
    const MotionRecord& self = Record(column + 1, row + 1);
    const MotionRecord* left = &Record(column, row + 1);
    const MotionRecord* above = &Record(column + 1, row);
    const MotionRecord* aboveRight = &Record(column + 2, row);
    // Above the picture there is no vector: every candidate is the left one.
    if (above->x == kNoVector) above = aboveRight = left;
    auto half = [](const MotionRecord* r, bool horizontal) {
        return horizontal ? 2 * r->x + r->halfX : 2 * r->y + r->halfY;
    };
    for (bool horizontal : {true, false}) {
        int predictor = Median(half(left, horizontal), half(above, horizontal), half(aboveRight, horizontal));
        writer.PutMotionDifference(half(&self, horizontal) - predictor);
    }
}

void VQRenderCodecH263Encoder::EncodeInterPicture(VQH263BitWriter& writer) {
    NewReconstruction();
    m_previousVectors.swap(m_vectors);
    m_vectors.assign(m_previousVectors.size(), MotionRecord());
    PrepareReference();
    for (int column = 0; column < m_columns + 2; ++column) {
        MotionRecord& border = Record(column, 0);
        border.x = border.y = kNoVector;
        border.mode = modeIntra;
    }
    for (int row = 1; row <= m_rows; ++row) {
        Record(0, row).mode = modeIntra;
        Record(m_columns + 1, row).mode = modeIntra;
    }
    // The rows' quantisers rarely go far below the picture's.
    const int planned = m_targetBitRate ? PlanPicture(false) : m_quantizer;
    m_lowQuantizer = m_targetBitRate ? std::clamp(planned - 2, 1, 31) : m_quantizer;
    TransformPicture(true);

    const int macroblocks = m_columns * m_rows;
    int64_t headerBits = 0;
    int inForce = m_quantizer;
    double quantizerSum = 0;
    int levels[6][64];
    for (int row = 0; row < m_rows; ++row) {
        int rowQuantizer = m_quantizer;
        if (m_targetBitRate) {
            double bitsSoFar = double(writer.GetBitCount() - headerBits);
            double behind = bitsSoFar - m_targetBits / macroblocks * double(row * m_columns);
            double q = (behind * 12.0 / m_targetBitRate + 1.0) * planned + 0.5;
            rowQuantizer = std::clamp(int(q), 1, 31);
        }
        if (row == 0) {
            m_pictureQuantizer = inForce = rowQuantizer;
            int temporalReference = m_frameCounter <= 255 ? m_frameCounter : 0;
            writer.PutPictureHeader(temporalReference, m_sourceWidth, m_sourceHeight, kPictureInter, inForce);
            headerBits = writer.GetBitCount();
        }
        for (int column = 0; column < m_columns; ++column) {
            const size_t index = size_t(row) * size_t(m_columns) + size_t(column);
            MotionRecord& record = Record(column + 1, row + 1);
            int change = std::clamp(rowQuantizer - inForce, -2, 2);
            int quantizer = inForce + change;
            int mode = record.mode;
            if (change != 0) mode = IsIntra(mode) ? modeIntraQ : modeInterQ;
            int pattern = 0;
            if (IsIntra(mode)) {
                QuantizeMacroblock(&m_coefficients[index * kMacroblockValues], quantizer, mode, levels);
                pattern = FindCodedBlockPattern(levels, mode);
            } else if (QuantizeInterMacroblock(index, quantizer, mode, levels) != 0) {
                pattern = FindCodedBlockPattern(levels, mode);
            }
            KeepCoding(index, levels, quantizer, mode, pattern);

            bool zeroVector = record.x == 0 && record.y == 0 && record.halfX == 0 && record.halfY == 0;
            if (!IsIntra(mode) && pattern == 0 && zeroVector) {
                writer.PutBits(1, 1);  // COD: skipped, the quantiser in force stays
                quantizerSum += inForce;
                continue;
            }
            writer.PutBits(0, 1);
            writer.PutCode(kH263InterMCBPC[mode][pattern & 3]);
            writer.PutCode(kH263CBPY[IsIntra(mode) ? pattern >> 2 : 15 - (pattern >> 2)]);
            if (mode == modeInterQ || mode == modeIntraQ) writer.PutQuantizerChange(change);
            if (!IsIntra(mode)) PutMotionVector(writer, column, row);
            PutBlocks(writer, levels, mode, pattern);
            inForce = quantizer;
            quantizerSum += quantizer;
        }
    }
    ReconstructPicture(true);
    m_meanQuantizer = quantizerSum / macroblocks;
}
