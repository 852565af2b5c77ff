"""Catalog scenes as worlds, built and stepped headless."""

import gc

import pytest

import qorvath
from conftest import step


def test_the_catalog_lists_every_scene_in_panel_order():
    titles = qorvath.scenes.list()
    assert len(titles) == 50 and len(set(titles)) == 50
    assert "Pyramid" in titles
    assert titles[0] == "Hovercar suspension"


@pytest.mark.parametrize("title", qorvath.scenes.list())
def test_every_scene_builds_a_world_that_steps(title):
    world = qorvath.scenes.create(title)
    assert world.body_count >= 1
    step(world, 10)
    assert world.transforms().shape == (world.body_count, 3)


def test_every_scene_has_a_stable_name_beside_its_title():
    names = qorvath.scenes.names()
    assert len(names) == len(qorvath.scenes.list()) and len(set(names)) == len(names)
    assert names[0] == "hovercar-suspension"
    assert names[33] == "pyramid" and names[-1] == "add-pair-stress-test"


@pytest.mark.parametrize("scene", ["pyramid", "Pyramid", 33, 33 - 50])
def test_a_scene_is_found_by_name_title_or_index_alike(scene):
    reference = qorvath.scenes.create("Pyramid")
    world = qorvath.scenes.create(scene)
    step(reference, 30)
    step(world, 30)
    assert world.hash() == reference.hash()


@pytest.mark.parametrize(
    "scene, error, message",
    [
        ("Nope", KeyError, "no scene named or titled 'Nope'"),
        ("PYRAMID", KeyError, "no scene named or titled"),
        ("pyramid\0", KeyError, "no scene named or titled"),
        ("33", KeyError, "no scene named or titled '33'"),
        (50, IndexError, "no scene at index 50: the catalog has 50"),
        (-51, IndexError, "no scene at index -51"),
        (10**30, IndexError, "no scene at index"),
        (True, TypeError, "not a bool"),
        (33.0, TypeError, "not float"),
        (None, TypeError, "not NoneType"),
    ],
)
def test_a_scene_that_is_not_in_the_catalog_raises_a_clear_error(scene, error, message):
    with pytest.raises(error, match=message):
        qorvath.scenes.create(scene)


def test_a_scene_world_lives_as_long_as_a_handle_on_it():
    body = qorvath.scenes.create("Pyramid").bodies[0]
    gc.collect()
    world = body.world
    step(world, 60)
    assert body.alive


def test_a_scene_world_takes_a_python_listener_and_bodies_of_its_own():
    world = qorvath.scenes.create("Pyramid")
    box = world.create_body(position=(0, 0.6))
    box.create_box(0.5, 0.5)
    begun = []

    class Listener:
        def begin(self, contact):
            begun.append(contact.touching)

    world.contact_listener = Listener()
    step(world, 30)
    assert begun
    world.contact_listener = None
    step(world, 30)
    world.bodies[-1].destroy()


@pytest.mark.parametrize("title", ["Conveyor Belt", "One-Sided Platform"])
def test_a_python_listener_hears_a_scene_without_changing_how_the_scene_steers_its_contacts(title):
    plain = qorvath.scenes.create(title)
    heard = qorvath.scenes.create(title)
    events = []

    class Listener:
        def begin(self, contact):
            events.append("begin")

        def pre_solve(self, contact):
            events.append("pre_solve")

    heard.contact_listener = Listener()
    for _ in range(120):
        plain.step(1 / 60)
        heard.step(1 / 60)
        assert heard.hash() == plain.hash()
    assert "begin" in events
