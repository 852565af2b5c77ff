#pragma once

/// What a described float field measures, which bounds the numbers a JSON document may hold for it.
enum class qxFieldUnit
{
    other,
    metres
};
