/*
 * Models a human body as separate tubes, one per body part, whose ends sit inside their neighbours
 * so that no gap shows. The constructor gives each tube an axis, a profile that turns the position
 * u (0 at the start, 1 at the end) into a ring's radii and centre offset, and a weights function
 * that ties points to bones; the head also gets a bump function for the face. The lambdas capture
 * by value, so they outlive the constructor's locals. TorsoU, LegU and ArmU go the other way, from
 * body measures to u, and depend on the same constants and stored lengths as the profiles.
 */
#include "BodySurface.h"

#include <cmath>

namespace {
constexpr float kPi = 3.14159265f;

using Keys = std::vector<std::pair<float, float>>;

// `width` is the distance at which the bell has dropped to 1/e, about 0.37, not a standard
// deviation. It must not be zero.
float Gauss(float x, float width) {
    return std::exp(-(x / width) * (x / width));
}

// The angle from the face's front (theta = pi / 2), in [-pi, pi].
float FromFront(float theta) {
    float phi = theta - kPi * 0.5f;
    // Wrapping makes the head's two sides match: theta = 2 pi gives 1.5 pi before this line and
    // -0.5 pi after it, the same as theta = 0, so the face terms agree where the ring closes.
    phi = std::remainder(phi, 2.0f * kPi);
    return phi;
}

// Heights (fractions of the body) of the torso tube's ends.
constexpr float kTorsoBottom = 0.475f;
// Lies inside the head: at 1.75 m with a head factor of 1 the head begins at about 0.858 of the
// height.
constexpr float kTorsoTop = 0.895f;
// A tenth of the height above the torso's bottom, so the legs begin well inside the hips.
constexpr float kLegTop = 0.575f;
constexpr float kLegBottom = 0.035f;
} // namespace

int BodySurface::Side(int part) {
    switch (part) {
    case LeftLeg:
    case LeftFootPart:
    case LeftArm:
    case LeftHandPart:
    case LeftThumb:
        return -1;
    // The torso and the head land here too, so a result of 1 alone does not mean a part on the
    // right.
    default:
        return 1;
    }
}

// Joint positions come from the skeleton and most heights from `body.height`, so both arguments
// must describe the same body or the parts will not meet.
BodySurface::BodySurface(const BodyProportions& body, const HumanoidSkeleton& skeleton)
    : body_(body), skeleton_(skeleton) {
    const float h = body.height;
    const float s = body.scale;
    const float wide = s;              // widths scale with the height ...
    const float deep = s * body.girth; // ... depths also with the girth
    // The slots are indexed by the part constants, so the vector needs its full size before the
    // first tube is stored.
    parts_.resize(kBodyPartCount);

    // Torso and neck, bottom (crotch) to the top of the neck inside the head.
    {
        auto tube = std::make_unique<SurfaceTube>(glm::vec3(0.0f, kTorsoBottom * h, 0.0f),
                                                  glm::vec3(0.0f, kTorsoTop * h, 0.0f),
                                                  glm::vec3(0.0f, 0.0f, 1.0f));
        const float sh = body.shoulders;
        const float hip = body.hips;
        const float waist = body.waist;
        const float belly = body.belly;
        const float bust = body.bust;
        // Each pair is a height fraction and a half width in metres for a body of scale 1. Where
        // two factors meet, their mean is used to avoid a step in the outline: hips 1.07 and waist
        // 0.88 give 0.975 at 0.60. The neck, from 0.838 up, takes no shoulder factor.
        const Keys rx = {{0.49f, 0.135f * hip},   {0.52f, 0.158f * hip},
                         {0.56f, 0.163f * hip},   {0.60f, 0.152f * (hip + waist) * 0.5f},
                         {0.63f, 0.142f * waist}, {0.67f, 0.150f * (waist + sh) * 0.5f},
                         {0.71f, 0.160f * sh},    {0.75f, 0.172f * sh},
                         {0.785f, 0.178f * sh},   {0.805f, 0.163f * sh},
                         {0.822f, 0.100f * sh},   {0.838f, 0.056f},
                         {0.86f, 0.052f},         {0.885f, 0.050f}};
        // Belly and bust are in metres, but the profile multiplies these depths by `deep`;
        // dividing by it here cancels that. A belly of 0.045 with deep = 1.14 is stored as 0.0395
        // and comes out as 0.045 again.
        const Keys rz = {{0.49f, 0.095f},
                         {0.52f, 0.105f},
                         {0.56f, 0.108f},
                         {0.60f, 0.100f + belly * 0.4f / deep},
                         {0.63f, 0.095f + belly / deep},
                         {0.67f, 0.100f + belly * 0.8f / deep},
                         {0.71f, 0.107f + bust * 0.5f / deep},
                         {0.75f, 0.107f + bust * 0.3f / deep},
                         {0.785f, 0.100f},
                         {0.805f, 0.088f},
                         {0.822f, 0.068f},
                         {0.838f, 0.057f},
                         {0.86f, 0.054f},
                         {0.885f, 0.052f}};
        // Moving the centre forward along with the deeper ring sends the growth to the front. With
        // a belly of 0.045 at scale 1 the half depth grows by 0.045 and the centre moves 0.0405,
        // so the back moves out by only 0.0045.
        const Keys cz = {{0.49f, -0.004f},
                         {0.53f, -0.014f},
                         {0.57f, -0.010f},
                         {0.63f, 0.004f + belly * 0.9f},
                         {0.67f, 0.006f + belly * 0.7f},
                         {0.71f, 0.010f + bust},
                         {0.75f, 0.008f + bust * 0.6f},
                         {0.79f, 0.000f},
                         {0.81f, -0.008f},
                         {0.83f, -0.006f},
                         {0.86f, 0.004f}};
        const float span = kTorsoTop - kTorsoBottom;
        tube->exponent = 2.5f;
        tube->profile = [=](float u) {
            const float y = kTorsoBottom + span * u;
            // The rounding lengths are height fractions, so they are divided by the span to become
            // shares of u: 0.015 / 0.42 is about 0.036.
            const float round = SurfaceTube::Rounding(u, 0.015f / span, 0.01f / span);
            TubeRing ring;
            ring.ra = SurfaceTube::Interpolate(rx, y) * wide * round;
            ring.rb = SurfaceTube::Interpolate(rz, y) * deep * round;
            ring.cb = SurfaceTube::Interpolate(cz, y) * s;
            return ring;
        };
        // These keys are in metres because they are looked up with p.y, unlike the profile keys,
        // which are height fractions.
        const WeightKeys along{{{0.53f * h, Hips},
                                {0.59f * h, Hips},
                                {0.66f * h, Spine},
                                {0.72f * h, Chest},
                                {0.80f * h, Chest},
                                {0.838f * h, Neck},
                                {0.875f * h, Head}}};
        const float shoulderX = 0.165f * s * sh;
        tube->weights = [=](float, glm::vec3 p) {
            BoneWeights w = along.At(p.y);
            // The tops of the shoulders go a little way with the arms.
            const float side = std::abs(p.x) / shoulderX;
            // A product of three ramps, so a point outside any one of them gets nothing: far
            // enough out, above 0.73 and below 0.835 of the height. At 0.80 of the height, a point
            // at 0.775 of shoulderX has reach 0.5 and blends 0.175 toward the arm.
            const float reach = std::clamp((side - 0.55f) / 0.45f, 0.0f, 1.0f) *
                                std::clamp((p.y / h - 0.73f) / 0.06f, 0.0f, 1.0f) *
                                std::clamp((0.835f - p.y / h) / 0.02f, 0.0f, 1.0f);
            // The choice at x = 0 does not matter, since reach is zero there.
            const int arm = p.x < 0.0f ? LeftUpperArm : RightUpperArm;
            return w.Blend(BoneWeights::One(arm), 0.35f * reach);
        };
        parts_[Torso] = std::move(tube);
    }

    // Head: an egg with a face, from under the chin to the crown.
    {
        const float f = s * body.head;
        const float ry = 0.118f * f;
        const float rxHead = 0.077f * f;
        const float rzHead = 0.097f * f;
        // Depends on the height alone, so a head factor of 0.96 shrinks the head around this point
        // and lifts the chin a little.
        headCentreY_ = 0.925f * h;
        const glm::vec3 centre(0.0f, headCentreY_, 0.012f * s);
        auto tube = std::make_unique<SurfaceTube>(centre - glm::vec3(0.0f, ry, 0.0f),
                                                  centre + glm::vec3(0.0f, ry, 0.0f),
                                                  glm::vec3(0.0f, 0.0f, 1.0f));
        tube->profile = [=](float u) {
            // Rounder over the crown than an ellipse, which would peak there.
            const float v = 2.0f * u - 1.0f;
            // The exponent changes at mid-height, where both curves give 1, so the halves join
            // without a step. At v = 0.8 the crown keeps 0.75 of its width, where an ellipse would
            // keep 0.6.
            const float q = v > 0.0f ? 2.7f : 2.0f;
            // The max keeps a rounding error at the poles from handing pow a negative base, which
            // would give NaN.
            const float round = std::pow(std::max(0.0f, 1.0f - std::pow(std::abs(v), q)), 1.0f / q);
            // Narrower at the jaw, fuller at the back of the skull.
            const float jaw = 1.0f - 0.2f * std::clamp((0.5f - u) / 0.5f, 0.0f, 1.0f);
            TubeRing ring;
            ring.ra = rxHead * round * jaw;
            ring.rb = rzHead * round * (1.0f - 0.08f * std::clamp((0.45f - u) / 0.45f, 0.0f, 1.0f));
            // Shifts the skull back by up to 0.012 from u = 0.85 up and the chin forward by up to
            // 0.006 at u = 0. Both terms are zero between 0.4 and 0.45, so they never work against
            // each other.
            ring.cb = (-0.012f * std::clamp((u - 0.45f) / 0.4f, 0.0f, 1.0f) +
                       0.006f * std::clamp((0.4f - u) / 0.4f, 0.0f, 1.0f)) *
                      f;
            return ring;
        };
        // Sums small offsets in metres, scaled with the head. Each feature is a bell in height
        // times a bell in angle: those using `phi` sit on the middle line, while those using
        // `side` appear twice, mirrored, such as the ears at a quarter turn from the front.
        tube->bump = [=](float u, float theta) {
            const float phi = FromFront(theta);
            const float side = std::abs(phi);
            float b = 0.0f;
            // Nose: a ridge from between the eyes to the tip, then under it back to the lip.
            if (u > 0.34f && u < 0.58f) {
                // Both ramps reach 1 at u = 0.4 and fall to 0 at the limits of the if, so the nose
                // begins and ends without a step. At u = 0.49 the upper ramp gives 0.5.
                const float rise = u > 0.4f ? (0.58f - u) / 0.18f : (u - 0.34f) / 0.06f;
                b += 0.02f * f * rise * Gauss(phi, 0.13f + 0.08f * (0.58f - u));
            }
            b += 0.005f * f * Gauss(u - 0.62f, 0.03f) * Gauss(phi, 0.7f);                // brow
            b -= 0.007f * f * Gauss(u - 0.55f, 0.035f) * Gauss(side - 0.38f, 0.12f);     // eyes
            b += 0.011f * f * Gauss(u - 0.5f, 0.075f) * Gauss(side - kPi * 0.5f, 0.17f); // ears
            b += 0.005f * f * Gauss(u - 0.29f, 0.025f) * Gauss(phi, 0.28f);              // lips
            b -= 0.004f * f * Gauss(u - 0.27f, 0.008f) * Gauss(phi, 0.25f);              // mouth
            b += 0.008f * f * Gauss(u - 0.17f, 0.06f) * Gauss(phi, 0.35f);               // chin
            b += 0.004f * f * Gauss(u - 0.42f, 0.06f) * Gauss(side - 0.75f, 0.25f);      // cheeks
            return b;
        };
        // The underside follows the neck and the rest follows the head: u = 0.075 is half and
        // half, and from 0.15 up the face moves rigidly.
        tube->weights = [](float u, glm::vec3) {
            return BoneWeights::One(Neck).Blend(BoneWeights::One(Head),
                                                std::clamp(u / 0.15f, 0.0f, 1.0f));
        };
        parts_[HeadPart] = std::move(tube);
    }

    // Shared by legs, arms, hands and thumbs; the feet use `s` alone, so frame and figure do not
    // change them. A slim female of 1.75 m gets 0.9 * 0.9 = 0.81.
    const float limbs = s * body.girth * body.limbs;
    for (int side : {-1, 1}) {
        const float sx = static_cast<float>(side);
        // Leg: from inside the hips to inside the foot.
        {
            const glm::vec3 hipJoint =
                skeleton.ModelPosition(side < 0 ? LeftUpperLeg : RightUpperLeg);
            const glm::vec3 ankle = skeleton.ModelPosition(side < 0 ? LeftFoot : RightFoot);
            const glm::vec3 top(hipJoint.x, kLegTop * h, 0.0f);
            const glm::vec3 down = glm::normalize(ankle - hipJoint);
            // Extends the line from hip to ankle until it reaches kLegBottom. `down` has length 1,
            // so the distance is the drop divided by its downward part: a drop of 0.8 m at down.y
            // = -0.8 takes 1 m. The ankle must be below the hip joint.
            const glm::vec3 bottom = hipJoint + down * ((hipJoint.y - kLegBottom * h) / -down.y);
            auto tube = std::make_unique<SurfaceTube>(top, bottom, glm::vec3(0.0f, 0.0f, 1.0f));
            // A switch, not a scale: hip factors of 1.03 and 1.1 both give 1.05.
            const float thigh = body.hips > 1.0f ? 1.05f : 1.0f;
            const Keys rx = {
                {0.065f, 0.032f},        {0.10f, 0.036f},         {0.15f, 0.045f},
                {0.20f, 0.052f},         {0.25f, 0.049f},         {0.285f, 0.050f},
                {0.31f, 0.053f},         {0.37f, 0.066f * thigh}, {0.44f, 0.078f * thigh},
                {0.50f, 0.086f * thigh}, {0.55f, 0.086f * thigh}};
            const Keys rz = {
                {0.065f, 0.034f},        {0.10f, 0.038f},         {0.15f, 0.048f},
                {0.20f, 0.058f},         {0.25f, 0.054f},         {0.285f, 0.052f},
                {0.31f, 0.055f},         {0.37f, 0.068f * thigh}, {0.44f, 0.080f * thigh},
                {0.50f, 0.089f * thigh}, {0.55f, 0.088f}};
            const Keys cz = {{0.065f, -0.004f}, {0.15f, -0.008f}, {0.20f, -0.012f},
                             {0.25f, -0.006f},  {0.285f, 0.006f}, {0.33f, 0.004f},
                             {0.45f, 0.004f},   {0.55f, -0.004f}};
            const float topY = top.y / h;
            const float span = topY - kLegBottom;
            tube->exponent = 2.2f;
            tube->profile = [=](float u) {
                // Here u runs downward, opposite to the torso, while the keys stay sorted by
                // rising height. The axis ends at kLegBottom, so height falls evenly with u.
                const float y = topY - span * u;
                const float round = SurfaceTube::Rounding(u, 0.025f / span, 0.03f / span);
                TubeRing ring;
                ring.ra = SurfaceTube::Interpolate(rx, y) * limbs * round;
                ring.rb = SurfaceTube::Interpolate(rz, y) * limbs * round;
                ring.cb = SurfaceTube::Interpolate(cz, y) * s;
                return ring;
            };
            // The + 1 and + 2 below need each side's leg bones numbered in a row down the leg;
            // reordering those constants would silently move the weights to other bones.
            const int upper = side < 0 ? LeftUpperLeg : RightUpperLeg;
            const WeightKeys along{{{0.046f * h, upper + 2},
                                    {0.075f * h, upper + 1},
                                    {0.255f * h, upper + 1},
                                    {0.315f * h, upper},
                                    {0.50f * h, upper},
                                    {0.565f * h, Hips}}};
            tube->weights = [along](float, glm::vec3 p) { return along.At(p.y); };
            parts_[side < 0 ? LeftLeg : RightLeg] = std::move(tube);
        }
        // Foot: heel to toe along the floor, a little turned out.
        {
            const glm::vec3 ankle = skeleton.ModelPosition(side < 0 ? LeftFoot : RightFoot);
            const glm::vec3 heel(ankle.x, 0.0f, ankle.z - 0.06f * s);
            const glm::vec3 toe(ankle.x + sx * 0.02f * s, 0.0f, ankle.z + 0.20f * s);
            // With up as the reference direction, ra is the half width and rb the half height.
            auto tube = std::make_unique<SurfaceTube>(heel, toe, glm::vec3(0.0f, 1.0f, 0.0f));
            const Keys halfWidth = {
                {0.0f, 0.034f}, {0.25f, 0.037f}, {0.6f, 0.046f}, {0.85f, 0.043f}, {1.0f, 0.036f}};
            const Keys halfHeight = {
                {0.0f, 0.040f}, {0.22f, 0.046f}, {0.5f, 0.031f}, {0.8f, 0.021f}, {1.0f, 0.016f}};
            tube->exponent = 3.0f;
            tube->profile = [=](float u) {
                const float round = SurfaceTube::Rounding(u, 0.1f, 0.1f);
                TubeRing ring;
                ring.ra = SurfaceTube::Interpolate(halfWidth, u) * s * round;
                // The centre uses the unrounded half height. At u = 0.5 and scale 1 the ring spans
                // 0 to 0.062 m, while towards the heel and toe it shrinks around its centre and
                // curves up off the floor.
                const float half = SurfaceTube::Interpolate(halfHeight, u) * s;
                ring.rb = half * round;
                ring.cb = half; // the sole on the floor
                return ring;
            };
            const int foot = side < 0 ? LeftFoot : RightFoot;
            tube->weights = [foot](float, glm::vec3) { return BoneWeights::One(foot); };
            parts_[side < 0 ? LeftFootPart : RightFootPart] = std::move(tube);
        }
        // Arm: from above the shoulder joint to inside the hand.
        const int upperArm = side < 0 ? LeftUpperArm : RightUpperArm;
        const glm::vec3 shoulder = skeleton.ModelPosition(upperArm);
        const glm::vec3 dir = skeleton.ArmDirection(side);
        // Both passes of the loop store the same values, since neither depends on the side; ArmU
        // reads them later.
        armLength_ = skeleton.UpperArmLength() + skeleton.ForearmLength();
        armStartOffset_ = 0.035f * s;
        // With local copies the lambdas below do not capture `this`. Naming the members there
        // would tie the stored functions to this object's address.
        const float armLength = armLength_;
        const float before = armStartOffset_;
        const float after = 0.03f * s;
        {
            auto tube = std::make_unique<SurfaceTube>(shoulder - dir * before,
                                                      shoulder + dir * (armLength + after),
                                                      glm::vec3(0.0f, 0.0f, 1.0f));
            // The arm's keys count from 0 at the shoulder joint to 1 at the wrist. The elbow must
            // fall between 0.35 and 0.76, or the keys around it would no longer be in rising
            // order.
            const float elbow = skeleton.UpperArmLength() / armLength;
            const Keys ra = {{0.0f, 0.050f},  {0.12f, 0.045f},         {0.35f, 0.040f},
                             {elbow, 0.034f}, {elbow + 0.09f, 0.038f}, {0.85f, 0.030f},
                             {1.0f, 0.021f}};
            const Keys rb = {{0.0f, 0.053f},  {0.12f, 0.048f},         {0.35f, 0.043f},
                             {elbow, 0.036f}, {elbow + 0.09f, 0.040f}, {0.85f, 0.031f},
                             {1.0f, 0.027f}};
            const float total = before + armLength + after;
            tube->exponent = 2.2f;
            tube->profile = [=](float u) {
                // The tube overshoots both joints, so f leaves 0..1 at its ends. With an arm of
                // 0.55 m at scale 1 the total is 0.615, and f runs from about -0.064 to 1.055.
                const float f = (u * total - before) / armLength;
                const float round = SurfaceTube::Rounding(u, before * 1.4f / total, after / total);
                TubeRing ring;
                ring.ra = SurfaceTube::Interpolate(ra, f) * limbs * round;
                ring.rb = SurfaceTube::Interpolate(rb, f) * limbs * round;
                return ring;
            };
            // The start buried in the shoulder stays with the chest, and the elbow's change of
            // bone is spread over 0.05 on either side of the joint. The arm bones must be numbered
            // in a row, as with the legs.
            const WeightKeys along{{{-0.06f, Chest},
                                    {0.04f, upperArm},
                                    {elbow - 0.05f, upperArm},
                                    {elbow + 0.05f, upperArm + 1},
                                    {0.95f, upperArm + 1},
                                    {1.03f, upperArm + 2}}};
            tube->weights = [=](float u, glm::vec3) {
                return along.At((u * total - before) / armLength);
            };
            parts_[side < 0 ? LeftArm : RightArm] = std::move(tube);
        }
        // Hand: palm toward the thigh, fingers together and a little curled.
        const glm::vec3 wrist = shoulder + dir * armLength;
        const float handLength = 0.105f * h;
        {
            // Starts 0.01 before the wrist while the arm runs 0.03 past it, both times the scale,
            // so the two overlap and cover the joint.
            auto tube = std::make_unique<SurfaceTube>(
                wrist - dir * 0.01f * s, wrist + dir * handLength, glm::vec3(0.0f, 0.0f, 1.0f));
            const Keys thick = {
                {0.0f, 0.016f}, {0.3f, 0.017f}, {0.55f, 0.014f}, {0.85f, 0.010f}, {1.0f, 0.008f}};
            const Keys width = {
                {0.0f, 0.027f}, {0.3f, 0.040f}, {0.5f, 0.042f}, {0.75f, 0.036f}, {1.0f, 0.024f}};
            // The lateral axis points to +x on both sides; the palm faces the body.
            const float inward = side < 0 ? 1.0f : -1.0f;
            tube->exponent = 2.6f;
            tube->profile = [=](float u) {
                const float round = SurfaceTube::Rounding(u, 0.08f, 0.1f);
                TubeRing ring;
                ring.ra = SurfaceTube::Interpolate(thick, u) * limbs * round;
                ring.rb = SurfaceTube::Interpolate(width, u) * limbs * round;
                // The square keeps the palm nearly straight and bends the fingers: at scale 1 the
                // shift is 0.003 m halfway along and 0.012 m at the tips.
                ring.ca = inward * 0.012f * s * u * u;
                return ring;
            };
            const int hand = upperArm + 2;
            tube->weights = [hand](float, glm::vec3) { return BoneWeights::One(hand); };
            parts_[side < 0 ? LeftHandPart : RightHandPart] = std::move(tube);
            // For an arm hanging straight down this is +x on both sides, which is why `inward`
            // supplies the sign. An arm pointing along z would make the cross product zero, and it
            // could not be normalised.
            const glm::vec3 palmSide = glm::normalize(glm::cross(glm::vec3(0, 0, 1), dir));
            // The base lies within the hand, toward its front edge, so the thumb's rounded start
            // stays hidden.
            const glm::vec3 base = wrist + dir * 0.035f * s + glm::vec3(0, 0, 0.022f * s) +
                                   palmSide * (inward * 0.008f * s);
            const glm::vec3 thumbDir =
                glm::normalize(dir * 0.75f + glm::vec3(0, 0, 0.55f) + palmSide * (inward * 0.2f));
            auto thumb = std::make_unique<SurfaceTube>(base, base + thumbDir * 0.065f * s,
                                                       glm::vec3(0.0f, 0.0f, 1.0f));
            thumb->profile = [=](float u) {
                const float round = SurfaceTube::Rounding(u, 0.15f, 0.2f);
                TubeRing ring;
                ring.ra = (0.011f - 0.003f * u) * limbs * round;
                ring.rb = (0.012f - 0.003f * u) * limbs * round;
                return ring;
            };
            thumb->weights = [hand](float, glm::vec3) { return BoneWeights::One(hand); };
            parts_[side < 0 ? LeftThumb : RightThumb] = std::move(thumb);
        }
    }
}

int BodySurface::Rows(int part) const {
    switch (part) {
    case Torso:
        return 40;
    case HeadPart:
        return 36;
    case LeftLeg:
    case RightLeg:
        return 34;
    case LeftArm:
    case RightArm:
        return 28;
    case LeftHandPart:
    case RightHandPart:
        return 12;
    case LeftFootPart:
    case RightFootPart:
        return 14;
    // The thumbs take this branch, here and in Segments.
    default:
        return 6;
    }
}

int BodySurface::Segments(int part) const {
    switch (part) {
    case Torso:
        return 28;
    case HeadPart:
        // Over a full turn, 40 segments are 0.157 radians each, close to the 0.13 width of the
        // nose in the bump function; far fewer would blur the face.
        return 40;
    case LeftLeg:
    case RightLeg:
    case LeftArm:
    case RightArm:
        return 16;
    case LeftHandPart:
    case RightHandPart:
    case LeftFootPart:
    case RightFootPart:
        return 14;
    default:
        return 8;
    }
}

// The inverse of the height formula in the torso's profile: 0.685 gives 0.5. Heights beyond the
// tube are clamped to its ends.
float BodySurface::TorsoU(float heightFraction) const {
    return std::clamp((heightFraction - kTorsoBottom) / (kTorsoTop - kTorsoBottom), 0.0f, 1.0f);
}

float BodySurface::LegU(float heightFraction) const {
    // The left leg serves for both, since the two start and end at the same heights.
    const SurfaceTube& leg = Part(LeftLeg);
    const float topY = leg.start().y / body_.height;
    // Subtracts from the top because u grows downward: a height of 0.305 gives 0.27 / 0.54 = 0.5.
    return std::clamp((topY - heightFraction) / (topY - kLegBottom), 0.0f, 1.0f);
}

// Takes 0 at the shoulder joint and 1 at the wrist, and adds the piece of tube before the joint.
// With an arm of 0.55 m at scale 1, 0 gives about 0.057 and 1 gives about 0.951, so the joints are
// not at the tube's ends.
float BodySurface::ArmU(float fraction) const {
    const float total = Part(LeftArm).length();
    return std::clamp((armStartOffset_ + fraction * armLength_) / total, 0.0f, 1.0f);
}
