// A second, deliberately plain model of the compressor, written straight from
// the description of the engine: every value is recomputed where it is used,
// nothing is hoisted or shared with the engine's code. Tests compare the
// engine with it bit for bit. It offers the engine's interface (settings,
// processBlock, inputLevel, blockGainReductionDb) so one driver runs both.
// Its tanhf, log10f and expf, and the set-up's double exp and pow, are the
// correctly rounded values from the MPFR reference, not the engine's own
// functions.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "compsettings.h"
#include "mathreference.h"

namespace Karsel::Test
{

// These names hide the C library's tanhf, expf and log10f inside Karsel::Test, so every
// unqualified call below gets the correctly rounded float from referenceFloat.
inline float tanhf(float x) { return referenceFloat(MathFunction::Tanh, x); }
inline float expf(float x) { return referenceFloat(MathFunction::Exp, x); }
inline float log10f(float x) { return referenceFloat(MathFunction::Log10, x); }

// A 32-bit xorshift generator (shifts 13, 17, 5); a zero state would stay zero, so each seed must
// be nonzero.
struct RefNoise
{
    std::uint32_t state = 0x9E3779B9u;

    std::int32_t next()
    {
        state = state ^ (state << 13);
        state = state ^ (state >> 17);
        state = state ^ (state << 5);
        return static_cast<std::int32_t>(state);
    }

    // The factor is 2^-31, so the signed draw maps into [-1, 1]; the largest draw rounds to 2^31
    // as a float and gives exactly 1.
    float value() { return static_cast<float>(next()) * 4.656612873077393e-10f; }
};

struct RefStage
{
    float lowCoef = 0.0f;
    float smoothCoef = 0.0f;
    float lowState = 0.0f;
    float smoothState = 0.0f;
    RefNoise noise;

    // A one-pole low-pass splits x: the low part is saturated by tanh(d·low)/d, which is close to
    // low for small values, and the high part x - lowState passes unchanged; a second one-pole
    // then smooths the sum. lowState is updated before it is read, and d must not be zero.
    float process(float x, float d)
    {
        lowState = ((1.0f - lowCoef) * x) + (lowCoef * lowState);
        const float y = (tanhf(d * lowState) / d) + (x - lowState);
        smoothState = (y * (1.0f - smoothCoef)) + (smoothCoef * smoothState);
        return smoothState;
    }
};

class ReferenceCompressor
{
public:
    CompSettings settings;
    double sampleRate = 44100.0;
    // Per channel and per stage (input, stage 1, stage 2, output), a spread factor in [0.975,
    // 1.025) drawn in prepare.
    double tolerance[2][4] = {};
    RefStage inputStage[2];
    RefNoise cellNoise[2];
    RefNoise stage1Noise[2];
    RefNoise stage2Noise[2];
    RefStage outputStage[2];
    RefNoise noiseFloorRng[2];
    float noiseState[2] = {0.0f, 0.0f};
    float noiseCoef = 0.0f;
    // The defaults equal row 1 of applySettings' table; prepare overwrites them through
    // applySettings.
    double attackMs = 0.3, releaseFastMs = 150.0, releaseSlowMs = 700.0, slowMix = 0.4;
    float attackCoef = 0.1f, releaseFastCoef = 0.001f, releaseSlowCoef = 0.0002f;
    float envFast = 0.0f, envSlow = 0.0f, gain = 1.0f;
    float inputGain = 1.0f, inputGainTarget = 1.0f, outputGain = 1.0f, outputGainTarget = 1.0f;
    float gainSmoothCoef = 0.01f;
    float blockGainReductionDb = 0.0f;
    // Per-sample level after the input stage and input gain, only for the first maxBlock samples
    // of a block.
    std::vector<float> inputLevel[2];

    void prepare(double fs, std::int32_t maxBlock)
    {
        // The buffers hold at least one sample even when maxBlock is zero or negative.
        const int size = maxBlock > 0 ? maxBlock : 1;
        inputLevel[0].assign(size, 0.0f);
        inputLevel[1].assign(size, 0.0f);
        sampleRate = (fs > 0) ? fs : 44100.0;

        std::mt19937 mt(0xC0FFEEu);
        // Draws go stage by stage and channel by channel; swapping the loops changes every
        // tolerance.
        for (int stage = 0; stage < 4; ++stage)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                const std::uint64_t a = mt();
                const std::uint64_t b = mt();
                // b·2^21 plus the top 21 bits of a gives a 53-bit integer, and dividing by 2^53
                // gives u in [0, 1).
                const std::uint64_t x = b * 2097152u + (a >> 11);
                const double u = static_cast<double>(x) / 9007199254740992.0;
                tolerance[ch][stage] = 0.975 + 0.05 * u;
            }
        }

        // Each generator takes the next seed in this order, so reordering the list changes every
        // noise sequence.
        RefNoise* order[12] = {&inputStage[0].noise,  &cellNoise[0],         &stage1Noise[0],
                               &stage2Noise[0],       &outputStage[0].noise, &inputStage[1].noise,
                               &cellNoise[1],         &stage1Noise[1],       &stage2Noise[1],
                               &outputStage[1].noise, &noiseFloorRng[0],     &noiseFloorRng[1]};
        std::uint32_t seed = 0xFD2479BAu;
        for (RefNoise* generator : order)
        {
            generator->state = seed;
            seed = seed + 0x9E3779B9u;
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            // Each coefficient is exp(-rate·tolerance/fs), the pole of a one-pole filter; a higher
            // sample rate brings it closer to 1.
            inputStage[ch].lowCoef = static_cast<float>(
                mpfrExp((tolerance[ch][0] * -753.9822368615503) * (1.0 / sampleRate)));
            inputStage[ch].smoothCoef = static_cast<float>(
                mpfrExp((tolerance[ch][0] * -131946.8914507713) * (1.0 / sampleRate)));
            outputStage[ch].lowCoef = static_cast<float>(
                mpfrExp((tolerance[ch][3] * -565.4866776461628) * (1.0 / sampleRate)));
            outputStage[ch].smoothCoef = static_cast<float>(
                mpfrExp((tolerance[ch][3] * -106814.15022205297) * (1.0 / sampleRate)));
        }
        updateCoefficients();
        noiseCoef = static_cast<float>(mpfrExp((1.0 / sampleRate) * -11309.733552923255));
        // The per-sample step of the input and output gain ramps toward their targets.
        gainSmoothCoef = static_cast<float>(1.0 - mpfrExp((1.0 / sampleRate) * -50.0));
        applySettings();
        // Gains start at their targets, so the first block has no ramp.
        inputGain = inputGainTarget;
        outputGain = outputGainTarget;
        for (int ch = 0; ch < 2; ++ch)
        {
            inputStage[ch].lowState = inputStage[ch].smoothState = 0.0f;
            outputStage[ch].lowState = outputStage[ch].smoothState = 0.0f;
            noiseState[ch] = 0.0f;
        }
        envFast = envSlow = 0.0f;
        gain = 1.0f;
        blockGainReductionDb = 0.0f;
    }

    void setSettings(const CompSettings& s)
    {
        // When these four fields match, settings is left unchanged and no coefficient is
        // recomputed.
        if (s.inputStep == settings.inputStep && s.outputStep == settings.outputStep &&
            s.mode == settings.mode && s.detector == settings.detector)
            return;
        settings = s;
        applySettings();
    }

    static float gainForReduction(float gr)
    {
        if (gr > 0)
        {
            // b = 10^(-gr/20), the linear factor for gr dB. The floor stops the division by zero
            // that occurs when b rounds to 1 for a tiny gr. Example: gr = 6.02 gives b = 0.5, q =
            // 1.0126 and a gain of 0.503.
            const float b = expf(gr * -0.115129254758358f);
            const float floored = (1.0f - b) > 1e-6f ? (1.0f - b) : 1e-6f;
            const float q = (b / floored) + 0.0126f;
            return q / (q + 1.0f);
        }
        return 1.0f;
    }

    void processBlock(const float* inL, const float* inR, float* outL, float* outR, std::int32_t n,
                      const float* scL, const float* scR)
    {
        if (n < 1)
            return;
        const bool sidechain = settings.detector == 1;
        const float* sL = scL;
        const float* sR = scR;
        // A lone left side-chain feeds both detector channels.
        if (sidechain && scL != nullptr && scR == nullptr)
            sR = scL;
        float maxGr = 0.0f;
        const float* in[2] = {inL, inR};

        for (int i = 0; i < n; ++i)
        {
            float side[2] = {0.0f, 0.0f};
            if (sL != nullptr)
            {
                side[0] = sL[i];
                side[1] = sR != nullptr ? sR[i] : 0.0f;
            }
            const float raw[2] = {in[0][i], in[1][i]};

            // Both gain ramps step once per sample, before the sample is processed.
            inputGain = ((inputGainTarget - inputGain) * gainSmoothCoef) + inputGain;
            outputGain = ((outputGainTarget - outputGain) * gainSmoothCoef) + outputGain;

            float h[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                const int other = 1 - ch;
                // Each channel takes 0.0026 of the other before the input stage, and this
                // cross-feed repeats before every later stage.
                const float x = (raw[other] * 0.0026f) + raw[ch];
                const float y =
                    inputStage[ch].process(x, static_cast<float>(tolerance[ch][0]) * 1.15f);
                const float e = inputStage[ch].noise.value();
                h[ch] = ((e * 1.1e-5f) + y) * inputGain;
            }

            if (i < static_cast<int>(inputLevel[0].size()))
            {
                inputLevel[0][i] = h[0];
                inputLevel[1][i] = h[1];
            }

            // The gain is the one set on the previous sample, so the cell lags the detector by one
            // sample.
            const float g = gain;
            float A = (1.0f - g) + 0.0395f;
            if (A > 1.0f)
                A = 1.0f;
            float cell[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                const int other = 1 - ch;
                const float v = (h[other] * 0.0026f) + h[ch];
                const float u = v / (std::fabs(v) + 1.0f);
                // u = v/(|v|+1) lies in (-1, 1), so den stays near 1. The bend grows with A, which
                // is largest when gain is low.
                const float den = (((((u * 0.033f) * u) + 0.011f) * u) * A) + 1.0f;
                const float r = static_cast<float>(cellNoise[ch].next());
                cell[ch] = ((v * g) / den) +
                           ((((A * r) * 1.3969838619232178e-09f) + (r * 4.656612873077393e-10f)) *
                            1.1e-5f);
            }

            float level;
            // The side-chain level is scaled by the input gain. Otherwise the detector reads the
            // cell's own output, as a feedback design does.
            if (sidechain)
            {
                if (sL == nullptr)
                    level = 0.0f;
                else
                {
                    const float a = std::fabs(side[0]);
                    const float b = std::fabs(side[1]);
                    level = (a > b ? a : b) * inputGain;
                }
            }
            else
            {
                const float a = std::fabs(cell[0]);
                const float b = std::fabs(cell[1]);
                level = a > b ? a : b;
            }

            float target = 0.0f;
            // Reduction starts only above level 0.1, where L = -1 gives target 0. Example: level 1
            // gives 60 dB, or 15 dB with the side-chain.
            if (level > 1e-7f && (log10f(level) * 20.0f) > -20.0f)
            {
                const float L = log10f(level);
                target = sidechain ? (L * 15.0f) + 15.0f : (L * 60.0f) + 60.0f;
            }

            float a = attackCoef;
            if (sidechain)
            {
                a = attackCoef * 4.0f;
                if (a > 1.0f)
                    a = 1.0f;
            }
            // A rising target uses the attack coefficient and a falling one uses the matching
            // release. gr mixes the fast and slow envelopes by slowMix.
            envFast = ((target - envFast) * (target > envFast ? a : releaseFastCoef)) + envFast;
            envSlow = ((target - envSlow) * (target > envSlow ? a : releaseSlowCoef)) + envSlow;
            const float m = static_cast<float>(slowMix);
            const float gr = ((1.0f - m) * envFast) + (m * envSlow);

            // This gain is used by the cell on the next sample.
            gain = gainForReduction(gr);
            if (gr > maxGr)
                maxGr = gr;

            float t[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                const int other = 1 - ch;
                const float s = static_cast<float>(tolerance[ch][1]) * 2.1f;
                const float p = ((cell[other] * 0.0026f) + cell[ch]) / s;
                // Positive inputs saturate with k = 0.72 and negative ones with k = 1. Dividing by
                // k keeps the small-signal gain near 1, since tanh(kp)·s/k ≈ p·s.
                const float k = p > 0 ? 0.72f : 1.0f;
                const float e = stage1Noise[ch].value();
                t[ch] = ((tanhf(k * p) * s) / k) + (e * 1.1e-5f);
            }
            float w[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                const int other = 1 - ch;
                const float s = static_cast<float>(tolerance[ch][2]) * 1.35f;
                const float q = ((t[other] * 0.0026f) + t[ch]) / s;
                const float e = stage2Noise[ch].value();
                // A small q·|q| term is added to the tanh curve before rescaling by s.
                w[ch] = ((((q * 0.006f) * std::fabs(q)) + tanhf(q)) * s) + (e * 1.1e-5f);
            }
            float o[2];
            for (int ch = 0; ch < 2; ++ch)
                o[ch] =
                    outputStage[ch].process(w[ch], static_cast<float>(tolerance[ch][3]) * 1.05f);
            for (int ch = 0; ch < 2; ++ch)
            {
                const float e = noiseFloorRng[ch].value();
                // The noise floor is low-passed noise added at a fixed level after the output
                // stage and before the output gain.
                noiseState[ch] = ((1.0f - noiseCoef) * e) + (noiseCoef * noiseState[ch]);
                o[ch] = o[ch] + (noiseState[ch] * 8.2e-5f);
            }
            outL[i] = o[0] * outputGain;
            outR[i] = o[1] * outputGain;
        }

        // The report comes from the block's largest gr through the same curve, so it is a little
        // below maxGr: 6.02 dB gives about 5.97 dB. The 1e-6 floor caps it at 120 dB.
        float g = gainForReduction(maxGr);
        if (g < 1e-6f)
            g = 1e-6f;
        blockGainReductionDb = log10f(g) * -20.0f;
    }

private:
    // T is in milliseconds and N is the time in samples. When T <= 0 or N < 1, the result is 0.22.
    // Example: 0.3 ms at 44100 Hz gives N = 13.23 and 1 - e^(-1/13.23) ≈ 0.0728.
    static float timeCoefficient(double T, double fs)
    {
        if (T > 0)
        {
            const double N = (T * 0.001) * fs;
            if (N >= 1)
                return static_cast<float>(1.0 - mpfrExp(-1.0 / N));
        }
        return 0.22f;
    }

    void updateCoefficients()
    {
        const float attack = timeCoefficient(attackMs, sampleRate);
        // Only attack is capped at 0.22. The releases can reach 0.22 solely through the N < 1
        // fallback.
        attackCoef = attack < 0.22f ? attack : 0.22f;
        releaseFastCoef = timeCoefficient(releaseFastMs, sampleRate);
        releaseSlowCoef = timeCoefficient(releaseSlowMs, sampleRate);
    }

    void applySettings()
    {
        const auto target = [](std::int32_t step)
        {
            // The step is clamped to 0..60 and mapped to (s - 30)/20 decades: step 30 gives 1, 0
            // gives 0.0316 and 60 gives 31.6.
            const double s = step < 0 ? 0.0 : (step > 60 ? 60.0 : static_cast<double>(step));
            return static_cast<float>(mpfrPow(10.0, (s - 30.0) * 0.05));
        };
        inputGainTarget = target(settings.inputStep);
        outputGainTarget = target(settings.outputStep);
        // Columns: attack ms, fast release ms, slow release ms and slow-envelope mix. Any mode
        // other than 0 or 2 uses row 1.
        const double rows[3][4] = {
            {0.05, 60, 260, 0.28}, {0.3, 150, 700, 0.4}, {0.8, 400, 1500, 0.52}};
        const int row = (settings.mode == 0 || settings.mode == 2) ? settings.mode : 1;
        attackMs = rows[row][0];
        releaseFastMs = rows[row][1];
        releaseSlowMs = rows[row][2];
        slowMix = rows[row][3];
        updateCoefficients();
    }
};

} // namespace Karsel::Test
