#pragma once

// Extension-unit access of an sCMOS device, whatever the platform.
class KVSCMOSXU
{
public:
    virtual ~KVSCMOSXU() = default;
};
