/*
 * Keeps the display state of the tuning unit and lets time and power act on it. Simulate watches
 * for a change of power and counts the page timeout down, ending a page through SetMode, while
 * messages read and write the same fields directly. Brightness goes through SetBrightness from
 * both the stream and messages, so its range is enforced in one place.
 */
#include "avionics/collins/collins_rtu.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/objects/event_message.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "systems/controls/control_support.h"

CCollinsRTU::CCollinsRTU()
    : CDependent(STag('crtu'))
{
    hardwareType = kHardware;
    // Its page timeout and power-up reset run in the container's per-frame
    // simulation list, which takes only simulated subsystems.
    simulated = 1;
}

CCollinsRTU::~CCollinsRTU() = default;

bool CCollinsRTU::SetBrightness(double value)
{
    VRK_CHECK(std::isfinite(value));
    if (!std::isfinite(value)) return false;
    brightness = static_cast<float>(std::clamp(value, 0.0, 1.0));
    return true;
}

int CCollinsRTU::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'brgt') return CDependent::ReadTag(tag, stream);
    // Starts from the present brightness, and the value read still passes the range check.
    float value = brightness;
    stream.ReadFloat(value);
    SetBrightness(value);
    return kTagHandled;
}

void CCollinsRTU::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    stream.WriteTag('brgt', "-- Display Brightness --");
    stream.WriteFloat(brightness);
}

void CCollinsRTU::SetMode(int32_t value)
{
    mode = value;
    timeout = value != 0 ? kPageTime : 0.0f;
}

void CCollinsRTU::Simulate(double dt)
{
    const int32_t on = IsOn();
    if (on != lastOn) {
        // Only the change from off to on resets the page; at power-off the state stays as it is
        // until then.
        if (!lastOn) {
            mode = 0;
            line = 0;
            timeout = 0.0f;
        }
        lastOn = on;
    }
    if (timeout > 0.0f) {
        timeout -= static_cast<float>(dt);
        // A timeout that lands on exactly 0 ends the page as well: 15 s of
        // 1/16-s frames does.
        if (timeout <= 0.0f) {
            timeout = 0.0f;
            SetMode(0);
        }
    }
}

CSubsystem* CCollinsRTU::Clone()
{
    auto* copy = new (std::nothrow) CCollinsRTU;
    if (!copy) return nullptr;
    // The qualified call copies the base part alone, since this class deletes its own assignment.
    // lastOn stays 0, so a copy that is powered resets its page on its first Simulate.
    copy->CDependent::operator=(*this);
    copy->brightness = brightness;
    copy->timeout = timeout;
    copy->mode = mode;
    copy->line = line;
    return copy;
}

int CCollinsRTU::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (!message || !isAddressedTo(*this, group, *message)) return 0;
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    if (id == 'getd') {
        switch (datum) {
        case 'brgt': message->SetReal(brightness, this); return 1;
        case 'line': message->SetInt(line, this); return 1;
        case 'mode': message->SetInt(mode, this); return 1;
        default: break;
        }
    } else if (id == 'setd') {
        switch (datum) {
        case 'brgt': {
            double value = 0.0;
            int32_t whole = 0;
            // A whole number is accepted as well as a real one; a message holding neither is
            // consumed without effect.
            if (message->GetInt(whole)) value = whole;
            else if (!message->GetReal(value)) return 1;
            SetBrightness(value);
            return 1;
        }
        case 'line': message->GetInt(line); return 1;
        // Taken as it comes: the timeout is not restarted.
        case 'mode': message->GetInt(mode); return 1;
        default: break;
        }
    }
    return CDependent::ReceiveMessage(id, group, message);
}
