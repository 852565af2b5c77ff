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


def test_an_unknown_title_raises_key_error():
    with pytest.raises(KeyError, match="no scene titled 'Nope'"):
        qorvath.scenes.create("Nope")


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
