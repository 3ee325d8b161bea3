// CAirplane: the trim for straight and level flight. The unknowns (pitch
// attitude, the body's yaw off the flight path, the throttle and the three
// trims) are solved by damped Newton steps on the flight model itself: each
// trial places the airplane, lets its engines settle at that airspeed and
// throttle, and asks the body for its accelerations without a time step.
// The engines settle alone, the airplane held, in steps of one frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "sim/airplane/aircraft_systems.h"
#include "sim/airplane/airplane.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"

namespace {

// Six balances: the three accelerations (ft/s²) and the three angular ones
// (rad/s²) times an arm, so that both count alike.
constexpr int kBalanceCount = 6;
constexpr double kAngularArm = 10.0; // ft
// Balanced: every acceleration below the body's own snap to zero (ft/s²).
constexpr double kBalanced = 1.0e-4;
// Near enough to fly level when no better balance is found.
constexpr double kNearlyBalanced = 1.0e-2;
constexpr int kMostIterations = 40;
constexpr int kMostDampingTries = 12;
// The engines run in steps of one frame until their force changes less than
// this share of the airplane's weight, for at most two minutes.
constexpr double kEngineStep = 1.0 / 30.0; // s
constexpr double kEngineSettled = 1.0e-8;
constexpr int kMostEngineSteps = 3600;
// The attitudes searched (rad): no level flight lies beyond them.
constexpr double kMostPitch = 0.5;
constexpr double kMostYaw = 0.35;
// A trim that does not say its travel is searched over this (degrees).
constexpr double kUnknownTrimTravel = 30.0;

using SBalance = std::array<double, kBalanceCount>;

struct STrimUnknown {
    double value;
    double low;
    double high;
    // The step of the difference quotient.
    double step;
    std::function<void(double)> apply;
};

double largestImbalance(const SBalance& balance)
{
    double most = 0.0;
    for (double value : balance) most = std::max(most, std::fabs(value));
    return most;
}

double squaredImbalance(const SBalance& balance)
{
    double sum = 0.0;
    for (double value : balance) sum += value * value;
    return sum;
}

// Solves a x = b for the n x n matrix a (row-major) by elimination with
// partial pivoting; false when a is singular.
bool solveLinearSystem(std::vector<double> a, std::vector<double> b, int n, std::vector<double>& x)
{
    for (int column = 0; column < n; ++column) {
        int pivot = column;
        for (int row = column + 1; row < n; ++row)
            if (std::fabs(a[row * n + column]) > std::fabs(a[pivot * n + column])) pivot = row;
        if (!(std::fabs(a[pivot * n + column]) > 0.0)) return false;
        if (pivot != column) {
            for (int k = 0; k < n; ++k) std::swap(a[pivot * n + k], a[column * n + k]);
            std::swap(b[pivot], b[column]);
        }
        for (int row = column + 1; row < n; ++row) {
            const double factor = a[row * n + column] / a[column * n + column];
            for (int k = column; k < n; ++k) a[row * n + k] -= factor * a[column * n + k];
            b[row] -= factor * b[column];
        }
    }
    x.assign(n, 0.0);
    for (int row = n - 1; row >= 0; --row) {
        double sum = b[row];
        for (int k = row + 1; k < n; ++k) sum -= a[row * n + k] * x[k];
        x[row] = sum / a[row * n + row];
    }
    return true;
}

// A trim of the airplane as an unknown over its travel; none without one.
void addTrimUnknown(std::vector<STrimUnknown>& unknowns, CTrimControlRole* trim)
{
    if (!trim) return;
    double travel = std::fabs(trim->GetMaximumDeflection());
    if (!(travel > 0.0)) travel = kUnknownTrimTravel;
    unknowns.push_back({std::clamp(trim->GetAngle(), -travel, travel), -travel, travel, travel * 0.005,
        [trim](double degrees) { trim->SetAngleAtOnce(degrees); }});
}

} // namespace

void CAirplane::SettleEngines()
{
    CEngineManager* engines = engineManagerOf(*this);
    if (!engines) return;
    const double weight = GetTotalWeight();
    SVector force = engines->GetTotalForce();
    for (int step = 0; step < kMostEngineSteps; ++step) {
        engines->Simulate(kEngineStep);
        const SVector now = engines->GetTotalForce();
        const double change = (now - force).Length();
        force = now;
        if (!std::isfinite(change) || change <= kEngineSettled * weight) return;
    }
}

bool CAirplane::TrimLevelFlight(double airspeed)
{
    // The simple level flies where it points, at the speed it is given:
    // level as placed.
    if (!IsFullSimulation()) {
        SetAngles(SVector(0.0, GetAngles().y, 0.0));
        SetAirspeed(airspeed);
        return true;
    }
    ComputeMassProperties();
    UpdateWeather();
    const double weight = GetTotalWeight();
    if (!(weight > 0.0) || !(airspeed > 0.0)) return false;
    CEngineManager* engines = engineManagerOf(*this);
    const double heading = GetAngles().y;
    SetAngles(SVector(0.0, heading, 0.0));
    // Level along the heading, through the air.
    const SVector air = ToWorldFrame(SVector(0.0, 0.0, airspeed));

    double pitch = 0.0;
    double yaw = 0.0;
    std::vector<STrimUnknown> unknowns;
    unknowns.push_back({0.0, -kMostPitch, kMostPitch, 1.0e-3, [&pitch](double value) { pitch = value; }});
    unknowns.push_back({0.0, -kMostYaw, kMostYaw, 1.0e-3, [&yaw](double value) { yaw = value; }});
    if (engines) {
        double throttle = 0.0;
        int count = 0;
        for (int n = 1; n <= engines->GetEngineCount(); ++n) {
            if (engines->GetEngine(n)->IsAPU()) continue;
            throttle += engines->GetThrottle(n);
            ++count;
        }
        if (count > 0) {
            unknowns.push_back({throttle / count, 0.0, 1.0, 1.0e-2, [engines](double value) {
                for (int n = 1; n <= engines->GetEngineCount(); ++n)
                    if (!engines->GetEngine(n)->IsAPU()) engines->SetThrottle(n, value);
            }});
        }
    }
    addTrimUnknown(unknowns, mElevatorTrimControl);
    addTrimUnknown(unknowns, mAileronTrimControl);
    addTrimUnknown(unknowns, mRudderTrimControl);

    // The balance of the airplane placed as the unknowns say, no time
    // passing for the body.
    const double keptTimeStep = mTimeStep;
    auto balanceAt = [&](const std::vector<double>& values) {
        for (size_t i = 0; i < unknowns.size(); ++i) unknowns[i].apply(values[i]);
        SetAngles(SVector(pitch, heading + yaw, 0.0));
        mQuaternion.SetFromAngles(mAngles);
        SetBodyAngularVelocity(SVector());
        SetInertialAirVelocity(air);
        MixControlSurfaces();
        SettleEngines();
        mTimeStep = 0.0;
        // The rates of the angles of attack and sideslip follow the last
        // acceleration: level flight has none.
        mBodyAcceleration = SVector();
        ComputeForces();
        mTimeStep = keptTimeStep;
        const SVector& linear = GetBodyAcceleration();
        const SVector& angular = timeDrtv.bodyAngular;
        return SBalance{linear.x, linear.y, linear.z, angular.x * kAngularArm, angular.y * kAngularArm,
            angular.z * kAngularArm};
    };

    const int n = static_cast<int>(unknowns.size());
    std::vector<double> values(n);
    for (int i = 0; i < n; ++i) values[i] = unknowns[i].value;
    SBalance balance = balanceAt(values);
    double cost = squaredImbalance(balance);
    double damping = 1.0e-3;
    for (int iteration = 0; iteration < kMostIterations && largestImbalance(balance) > kBalanced; ++iteration) {
        // The Jacobian by forward differences, stepping back at an upper bound.
        std::vector<SBalance> columns(n);
        for (int i = 0; i < n; ++i) {
            std::vector<double> moved = values;
            const double step = moved[i] + unknowns[i].step > unknowns[i].high ? -unknowns[i].step : unknowns[i].step;
            moved[i] += step;
            const SBalance there = balanceAt(moved);
            for (int k = 0; k < kBalanceCount; ++k) columns[i][k] = (there[k] - balance[k]) / step;
        }
        // The damped normal equations (J'J + damping diag(J'J)) dx = -J'b.
        std::vector<double> normal(n * n);
        std::vector<double> gradient(n);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                double sum = 0.0;
                for (int k = 0; k < kBalanceCount; ++k) sum += columns[i][k] * columns[j][k];
                normal[i * n + j] = sum;
            }
            double sum = 0.0;
            for (int k = 0; k < kBalanceCount; ++k) sum += columns[i][k] * balance[k];
            gradient[i] = -sum;
        }
        bool improved = false;
        for (int attempt = 0; attempt < kMostDampingTries && !improved; ++attempt) {
            std::vector<double> damped = normal;
            for (int i = 0; i < n; ++i) damped[i * n + i] *= 1.0 + damping;
            std::vector<double> change;
            if (solveLinearSystem(damped, gradient, n, change)) {
                std::vector<double> trial = values;
                for (int i = 0; i < n; ++i)
                    trial[i] = std::clamp(trial[i] + change[i], unknowns[i].low, unknowns[i].high);
                const SBalance there = balanceAt(trial);
                const double trialCost = squaredImbalance(there);
                if (std::isfinite(trialCost) && trialCost < cost) {
                    values = trial;
                    balance = there;
                    cost = trialCost;
                    damping = std::max(damping / 10.0, 1.0e-9);
                    improved = true;
                    continue;
                }
            }
            damping *= 10.0;
        }
        if (!improved) break;
    }
    // Left at the best balance found.
    balance = balanceAt(values);
    PlacementChanged();
    return largestImbalance(balance) <= kNearlyBalanced;
}
