"""The vector environment on the cart-pole: reset, auto-reset, truncation, and actions refused before any change."""

import pathlib
import runpy

import numpy as np
import pytest

import qorvath.envs

CARTPOLE = runpy.run_path(str(pathlib.Path(__file__).resolve().parents[2] / "python" / "examples" / "cartpole.py"))


def make_env(num_envs=4, randomize=None):
    return CARTPOLE["make_env"](num_envs, threads=2, randomize=randomize)


def fresh_observation():
    world = CARTPOLE["make_cartpole"]()
    cart, pole = world.bodies[1], world.bodies[2]
    return np.array([cart.position[0], cart.velocity[0], pole.angle, pole.angular_velocity], dtype=np.float32)


def test_reset_gives_the_observation_of_a_fresh_world_in_every_slot():
    env = make_env()
    observations, infos = env.reset()
    assert observations.shape == (4, 4) and infos == {}
    assert observations.tolist() == [fresh_observation().tolist()] * 4
    # After some steps, reset again gives the same.
    env.step(np.array([0, 1, 1, 0]))
    assert env.reset()[0].tolist() == [fresh_observation().tolist()] * 4


def test_a_reset_restores_each_world_in_place():
    env = make_env(num_envs=2)
    env.reset()
    carts = [world.bodies[1] for world in env.worlds]
    env.step(np.array([1, 0]))
    env.reset()
    assert [world.bodies[1] for world in env.worlds] == carts
    assert [w.hash() for w in env.worlds] == [CARTPOLE["make_cartpole"]().hash()] * 2
    # Contacts and warm-starting impulses went back too: the next steps are those of a fresh world.
    fresh = CARTPOLE["make_cartpole"]()
    for _ in range(5):
        env.step(np.array([1, 1]))
        fresh.bodies[1].apply_force((10.0, 0.0))
        fresh.step(1 / 50, 8, 3)
    assert [w.hash() for w in env.worlds] == [fresh.hash()] * 2


def test_a_seeded_reset_is_repeatable_and_randomize_changes_the_start():
    first = make_env(randomize=CARTPOLE["nudge"]).reset(seed=3)[0]
    again = make_env(randomize=CARTPOLE["nudge"]).reset(seed=3)[0]
    assert first.tolist() == again.tolist()
    assert first.tolist() != [fresh_observation().tolist()] * 4


def test_steps_match_a_world_pushed_by_hand():
    env = make_env(num_envs=2)
    env.reset()
    world = CARTPOLE["make_cartpole"]()
    for action in [1, 1, 0, 1, 0, 0, 1]:
        observations, rewards, terminated, truncated, _ = env.step(np.array([action, 1 - action]))
        world.bodies[1].apply_force((10.0 if action == 1 else -10.0, 0.0))
        world.step(1 / 50, 8, 3)
    assert env.worlds[0].hash() == world.hash()
    assert rewards.tolist() == [1.0, 1.0] and not terminated.any() and not truncated.any()


def test_a_fallen_pole_terminates_and_its_world_starts_again_at_once():
    env = make_env(num_envs=3)
    # World 0 is pushed one way all the time and falls; the others are kept up by the example's policy.
    observations = env.reset()[0]
    for step in range(200):
        actions = CARTPOLE["policy"](observations)
        actions[0] = 1
        observations, _, terminated, truncated, infos = env.step(actions)
        if terminated[0]:
            break
    else:
        pytest.fail("the pushed pole never fell")
    assert terminated.tolist() == [True, False, False] and not truncated.any()
    assert infos["_final_observation"].tolist() == [True, False, False]
    final = infos["final_observation"][0]
    assert abs(final[2]) > CARTPOLE["ANGLE_LIMIT"] or abs(final[0]) > CARTPOLE["X_LIMIT"]
    # The returned observation is already the next episode's first.
    assert observations[0].tolist() == fresh_observation().tolist()
    assert infos["episode_length"][0] == step + 1


def test_episodes_are_truncated_at_their_limit():
    env = make_env(num_envs=2)
    env.max_episode_steps = 5
    observations = env.reset()[0]
    for _ in range(4):
        observations, _, _, truncated, _ = env.step(CARTPOLE["policy"](observations))
        assert not truncated.any()
    observations, _, terminated, truncated, infos = env.step(CARTPOLE["policy"](observations))
    assert truncated.tolist() == [True, True] and not terminated.any()
    assert observations.tolist() == [fresh_observation().tolist()] * 2


BAD_ACTIONS = [
    ("floats for a discrete action", np.zeros(4, dtype=np.float32), TypeError),
    ("booleans", np.zeros(4, dtype=bool), TypeError),
    ("too few", np.zeros(3, dtype=np.int64), ValueError),
    ("a column too many", np.zeros((4, 1), dtype=np.int64), ValueError),
    ("a scalar", np.int64(1), ValueError),
    ("strings", np.array(["a"] * 4), TypeError),
]


@pytest.mark.parametrize("case, actions, error", BAD_ACTIONS, ids=[c[0] for c in BAD_ACTIONS])
def test_actions_of_the_wrong_shape_or_dtype_raise_before_anything_changes(case, actions, error):
    env = make_env()
    env.reset()
    env.step(np.array([1, 0, 1, 0]))
    before = [world.hash() for world in env.worlds]
    with pytest.raises(error):
        env.step(actions)
    assert [world.hash() for world in env.worlds] == before


def test_wrong_action_rows_from_the_mapping_raise_before_anything_changes():
    env = make_env()
    env._to_actions = lambda actions: np.zeros((4, 3), dtype=np.float32)
    env.reset()
    before = [world.hash() for world in env.worlds]
    with pytest.raises(ValueError, match="shape"):
        env.step(np.zeros(4, dtype=np.int64))
    assert [world.hash() for world in env.worlds] == before


def test_step_before_reset_and_bad_sizes_are_refused():
    with pytest.raises(RuntimeError, match="reset"):
        make_env().step(np.zeros(4, dtype=np.int64))
    with pytest.raises(ValueError):
        qorvath.envs.VectorEnv(CARTPOLE["make_cartpole"], 0, bodies=[2])
