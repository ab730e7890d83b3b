#pragma once
// CUserException: thrown when what a step needs cannot be had (for example
// its receiver cannot be taken). The user has already been told, or needs no
// box: a run that ends with it is reported as failed without a message box.

#include "persist/Exception.h"

#include <memory>

class CUserException : public CException
{
public:
    std::unique_ptr<CException> Clone() const override
    {
        return std::make_unique<CUserException>(*this);
    }
};
