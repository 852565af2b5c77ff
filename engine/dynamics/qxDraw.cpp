/*
 * Clears the layer mask, the only data the base class holds.
 */
#include "engine/dynamics/qxDraw.h"

qxDraw::qxDraw()
{
    m_layerFlags = 0;
}
