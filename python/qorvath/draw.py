"""Drawing a world into a matplotlib axes: fixtures, joints and, optionally, contact points.

    import matplotlib.pyplot as plt
    import qorvath, qorvath.draw
    fig, ax = plt.subplots()
    qorvath.draw.draw(world, ax)
    fig.savefig("world.png")

Only matplotlib is needed (imported when drawing); the module itself never imports it.
"""

__all__ = ["draw", "ContactPoints", "COLORS"]

# Fill colours by body state, edge colour of outlines, and the colours of joints and contact points.
COLORS = {
    "static": "#7f8c8d",
    "kinematic": "#5dade2",
    "dynamic": "#e59866",
    "asleep": "#b2babb",
    "sensor": "none",
    "outline": "#2c3e50",
    "joint": "#27ae60",
    "contact": "#c0392b",
}


class ContactPoints:
    """A contact listener that keeps the world points of the contacts that touched since the last clear();
    hand its points to draw(contacts=...). Set it as world.contact_listener before stepping."""

    def __init__(self):
        self.points = []

    def clear(self):
        """Forgets the points gathered so far (call it before a step to keep only that step's)."""
        self.points = []

    def post_solve(self, contact, impulse):
        """Records the contact's points; called by the world for every touching contact of a step."""
        self.points.extend(contact.points)


def _state(body):
    import qorvath

    if body.type == qorvath.STATIC:
        return "static"
    if body.type == qorvath.KINEMATIC:
        return "kinematic"
    return "dynamic" if body.awake else "asleep"


def draw(world, ax=None, *, joints=True, contacts=None, colors=None, linewidth=1.0):
    """Draws every fixture of the world into ax (the current axes if None) and returns ax.

    Circles are drawn with a radius line showing how the body turned; polygons, edges and chains by their outlines,
    filled by the body's state (static, kinematic, dynamic, asleep; sensors unfilled). joints=True draws each joint
    as a line between its anchors; contacts (an iterable of world points, as ContactPoints gathers them) are drawn as
    dots. colors overrides entries of COLORS. The axes get an equal aspect and are scaled to the world."""
    import matplotlib.pyplot as plt
    from matplotlib.collections import LineCollection, PatchCollection
    from matplotlib.patches import Circle, Polygon

    palette = dict(COLORS, **(colors or {}))
    if ax is None:
        ax = plt.gca()
    patches, faces, lines, line_colors = [], [], [], []
    for body in world.bodies:
        face = palette[_state(body)]
        for fixture in body.fixtures:
            shape = fixture.shape
            fill = palette["sensor"] if fixture.sensor else face
            if shape.kind == "circle":
                center = body.world_point(shape.center)
                patches.append(Circle(center, shape.radius))
                faces.append(fill)
                rim = body.world_point(shape.center + (shape.radius, 0))
                lines.append([center, rim])
                line_colors.append(palette["outline"])
            elif shape.kind == "polygon":
                patches.append(Polygon([body.world_point(v) for v in shape.vertices], closed=True))
                faces.append(fill)
            else:
                lines.append([body.world_point(v) for v in shape.vertices])
                line_colors.append(palette["outline"])
    if patches:
        ax.add_collection(PatchCollection(patches, facecolors=faces, edgecolors=palette["outline"],
                                          linewidths=linewidth))
    if joints:
        for joint in world.joints:
            lines.append([joint.anchor_a, joint.anchor_b])
            line_colors.append(palette["joint"])
    if lines:
        ax.add_collection(LineCollection(lines, colors=line_colors, linewidths=linewidth))
    if contacts is not None:
        points = list(contacts)
        if points:
            xs, ys = zip(*points)
            ax.scatter(xs, ys, s=9, color=palette["contact"], zorder=3)
    ax.set_aspect("equal", adjustable="datalim")
    ax.autoscale_view()
    return ax
